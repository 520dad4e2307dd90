// The host opens its window with its initial frame and the process ends with 0 when the window
// is closed, or when it is asked to end by SIGTERM, SIGINT or SIGHUP; it has its icon; one process
// at a time runs on a data folder; a data folder that takes no writes is said in the window; and
// "--help" and "--version" answer without starting anything.
#include "features/storage/presentation/database_problem_view_model.h"
#include "host.h"
#include "platform/base/paths.h"
#include "single_instance.h"
#include "support/read_only_folder.h"
#include "support/screen/screen_harness.h"
#include "support/small_disk.h"
#include "support/temp_documents.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <future>
#include <signal.h>

using namespace kestrune;

namespace {

TEST(Host, ShowsItsWindowAndTheLoopEndsWithZeroWhenTheWindowIsClosed)
{
    test::TempDocuments documents;
    QGuiApplication::setQuitOnLastWindowClosed(true);
    host::Preparation preparation;
    auto runtime = host::openMainWindow(preparation);
    ASSERT_NE(runtime, nullptr);
    QQuickWindow* window = runtime->window();
    ASSERT_NE(window, nullptr);
    test::ScreenHarness ui;
    ui.attach(window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(ui.waitUntil([&] { return ui.isShown("onboarding.connect"); }));
    EXPECT_EQ(window->size(), QSize(1280, 800));
    EXPECT_EQ(window->title(), "Kestrune");

    QTimer::singleShot(0, window, [window] { window->close(); });
    EXPECT_EQ(QGuiApplication::exec(), 0);
    EXPECT_FALSE(window->isVisible());
}

TEST(Host, TerminationSignalsEndTheLoopAsClosingTheWindowDoes)
{
    test::TempDocuments documents;
    host::Preparation preparation;
    auto runtime = host::openMainWindow(preparation);
    ASSERT_NE(runtime, nullptr);
    const host::QuitOnSignals quitOnSignals;
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        QTimer::singleShot(0, [signal] { std::raise(signal); });
        EXPECT_EQ(QGuiApplication::exec(), 0);
    }
}

TEST(Host, TheWindowIconComesFromTheHostsOwnResourcesWithoutAnIconTheme)
{
    // The build tree has no icon theme with it; the copy in the resources draws.
    const QIcon icon = host::applicationIcon();
    ASSERT_FALSE(icon.isNull());
    const QImage image = icon.pixmap(64, 64).toImage();
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(qAlpha(image.pixel(image.width() / 2, image.height() / 2)), 255);
}

TEST(Host, TheWindowGetsItsIconOnceItHasDrawnItsFirstFrame)
{
    test::TempDocuments documents;
    host::Preparation preparation;
    auto runtime = host::openMainWindow(preparation);
    ASSERT_NE(runtime, nullptr);
    QQuickWindow* window = runtime->window();
    QGuiApplication::setWindowIcon(QIcon());
    bool drawn = false;
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] { drawn = true; });
    host::iconAfterFirstFrame(window);
    EXPECT_TRUE(window->icon().isNull());
    ASSERT_TRUE(test::waitUntil([&] { return drawn; }));
    EXPECT_TRUE(test::waitUntil([&] { return !window->icon().isNull(); }));
}

using Claim = host::SingleInstance::Claim;

class SingleInstanceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(data.isValid() && sockets.isValid());
        QDir().mkpath(folder());
    }
    // The folder the executable uses under $XDG_DATA_HOME.
    QString folder() const { return data.filePath(QStringLiteral("Kestrune/Kestrune")); }
    std::unique_ptr<host::SingleInstance> instance() const
    {
        return std::make_unique<host::SingleInstance>(folder(), sockets.path());
    }
    // A later start's claim, made on a thread of its own while this one answers.
    Claim claimElsewhere(std::chrono::milliseconds wait) const
    {
        auto claim = std::async(std::launch::async, [this, wait] { return instance()->claim(wait); });
        EXPECT_TRUE(
            test::waitUntil([&] { return claim.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
        return claim.get();
    }

    QTemporaryDir data;
    QTemporaryDir sockets;
};

TEST_F(SingleInstanceTest, ALaterStartBringsTheWindowToTheFrontAndEnds)
{
    auto first = instance();
    ASSERT_EQ(first->claim(std::chrono::seconds(0)), Claim::first);
    QWindow window;
    first->showOnLaterStarts(&window);
    QSignalSpy shown(first.get(), &host::SingleInstance::shownForLaterStart);
    EXPECT_EQ(claimElsewhere(std::chrono::seconds(5)), Claim::handedOver);
    EXPECT_EQ(shown.count(), 1);
    EXPECT_TRUE(window.isVisible());
}

TEST_F(SingleInstanceTest, ASecondExecutableOnTheSameFolderOpensNoWindowAndEndsWithZero)
{
    auto first = instance();
    ASSERT_EQ(first->claim(std::chrono::seconds(0)), Claim::first);
    QSignalSpy shown(first.get(), &host::SingleInstance::shownForLaterStart);
    QProcess second;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), data.path());
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), sockets.path());
    second.setProcessEnvironment(environment);
    second.start(QStringLiteral(KESTRUNE_EXECUTABLE), {});
    ASSERT_TRUE(second.waitForStarted());
    // It asks this one to show its window and ends, before any window of its own.
    ASSERT_TRUE(test::waitUntil([&] { return second.state() == QProcess::NotRunning; }));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
    EXPECT_EQ(shown.count(), 1);
}

// "--help" and "--version" answer on standard output with no display to connect to, and leave
// the Kestrune that runs on the folder alone.
TEST_F(SingleInstanceTest, HelpAndVersionNeedNoDisplayAndLeaveTheRunningOneAlone)
{
    auto first = instance();
    ASSERT_EQ(first->claim(std::chrono::seconds(0)), Claim::first);
    QWindow window;
    first->showOnLaterStarts(&window);
    QSignalSpy shown(first.get(), &host::SingleInstance::shownForLaterStart);
    const struct {
        const char* argument;
        const char* output;
    } cases[] = {
        {"--help", "Usage: kestrune [OPTION]\n"},
        {"-h", "Usage: kestrune [OPTION]\n"},
        {"--version", "kestrune " KESTRUNE_VERSION "\n"},
        {"-v", "kestrune " KESTRUNE_VERSION "\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.argument);
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_DATA_HOME"), data.path());
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), sockets.path());
        // Any display it tried would fail it.
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(KESTRUNE_EXECUTABLE), {QString::fromLatin1(c.argument)});
        ASSERT_TRUE(process.waitForStarted());
        ASSERT_TRUE(test::waitUntil([&] { return process.state() == QProcess::NotRunning; }));
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        EXPECT_TRUE(process.readAllStandardOutput().startsWith(c.output));
    }
    EXPECT_EQ(shown.count(), 0);
}

TEST_F(SingleInstanceTest, AStartWhileTheLastOneClosesWaitsForIt)
{
    auto closing = instance();
    ASSERT_EQ(closing->claim(std::chrono::seconds(0)), Claim::first);
    // Its window is gone; its database is still being closed.
    closing->stopAnswering();
    auto later = std::async(std::launch::async, [this] { return instance()->claim(std::chrono::seconds(20)); });
    QTimer::singleShot(300, [&] { closing.reset(); });
    ASSERT_TRUE(test::waitUntil([&] { return later.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    EXPECT_EQ(later.get(), Claim::first);
}

TEST_F(SingleInstanceTest, AHolderThatDoesNotAnswerIsReportedAsRunningInAWindowOfItsOwn)
{
    auto holder = instance();
    ASSERT_EQ(holder->claim(std::chrono::seconds(0)), Claim::first);
    holder->stopAnswering();
    EXPECT_EQ(claimElsewhere(std::chrono::milliseconds(300)), Claim::alreadyRunning);

    // The window comes up and its OK ends it.
    QString title;
    QTimer::singleShot(0, [&] {
        test::ScreenHarness ui;
        const auto window = [] {
            for (QWindow* w : QGuiApplication::topLevelWindows())
                if (w->objectName() == "alreadyRunning" && w->isVisible())
                    return qobject_cast<QQuickWindow*>(w);
            return static_cast<QQuickWindow*>(nullptr);
        };
        if (!test::waitUntil([&] { return window() != nullptr; })) {
            QCoreApplication::quit();
            return;
        }
        ui.attach(window());
        title = ui.text("alreadyRunning.title");
        ui.click("alreadyRunning.ok");
    });
    EXPECT_EQ(host::showAlreadyRunning(), 1);
    EXPECT_EQ(title, "Kestrune is already running");
}

TEST_F(SingleInstanceTest, ALockLeftByAKilledProcessDoesNotBlockAStart)
{
    // A lock file as the process wrote it before it was killed: its process is gone.
    QProcess gone;
    gone.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("echo $$")});
    ASSERT_TRUE(gone.waitForFinished());
    const qint64 pid = gone.readAllStandardOutput().trimmed().toLongLong();
    ASSERT_GT(pid, 0);
    auto probe = instance();
    QFile lock(probe->lockPath());
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.write(QByteArray::number(pid) + "\nkestrune\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    lock.close();
    QFile socket(probe->socketPath());
    ASSERT_TRUE(socket.open(QIODevice::WriteOnly));  // a socket file left behind too
    socket.close();
    probe.reset();

    auto start = instance();
    EXPECT_EQ(start->claim(std::chrono::seconds(0)), Claim::first);
    // And it answers later starts on the socket path the dead one had left.
    QWindow window;
    start->showOnLaterStarts(&window);
    EXPECT_EQ(claimElsewhere(std::chrono::seconds(5)), Claim::handedOver);
}

// A data folder in which nothing can be written, for one of two reasons, and the way to mend it.
struct UnwritableFolder {
    const char* what;
    DatabaseProblem::Kind kind;
    QString title;
    std::unique_ptr<test::ReadOnlyFolder> readOnly;
    std::unique_ptr<test::SmallDisk> disk;

    // What $XDG_DATA_HOME names, and the data folder under it.
    QString root() const { return readOnly ? readOnly->path() : disk->path(); }
    QString folder() const { return QDir(root()).filePath(QStringLiteral("Kestrune/Kestrune")); }
    bool refusesWrites() const { return readOnly ? readOnly->refusesWrites() : disk->isTmpfs(); }
    void mend()
    {
        if (readOnly)
            readOnly->makeWritable();
        else
            disk->makeRoom();
    }
};

std::vector<UnwritableFolder> unwritableFolders()
{
    std::vector<UnwritableFolder> folders;
    folders.push_back({"read-only", DatabaseProblem::Kind::folderReadOnly, "The data folder cannot be written",
                       std::make_unique<test::ReadOnlyFolder>(QStringLiteral("Kestrune/Kestrune")), nullptr});
    folders.push_back({"full disk", DatabaseProblem::Kind::folderFull, "The disk is full", nullptr,
                       std::make_unique<test::SmallDisk>(4 * 1024 * 1024)});
    UnwritableFolder& full = folders.back();
    QDir().mkpath(full.folder());
    full.disk->fill();
    // Without root's mounts a full disk cannot be had, and root is refused no write by permissions.
    std::erase_if(folders, [](const UnwritableFolder& folder) {
        if (folder.refusesWrites())
            return false;
        std::printf("no %s case: this process can neither mount nor be refused a write\n", folder.what);
        return true;
    });
    return folders;
}

class UnwritableFolderTest : public ::testing::Test {
protected:
    void TearDown() override { paths::clearDocumentsDirectoryOverride(); }
    // A start as the host makes it, on the folder: the window with the folder's problem.
    void start(const UnwritableFolder& folder)
    {
        paths::overrideDocumentsDirectory(folder.folder());
        instance_ = std::make_unique<host::SingleInstance>(folder.folder(), sockets_.path());
        ASSERT_EQ(instance_->claim(std::chrono::seconds(10)), Claim::unwritable);
        runtime_ = host::openMainWindow(preparation_);
        ASSERT_NE(runtime_, nullptr);
        host::showFolderProblem(*runtime_, *instance_);
        instance_->showOnLaterStarts(runtime_->window());
        ui_.attach(runtime_->window());
    }
    void stop()
    {
        runtime_.reset();
        instance_.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QTemporaryDir sockets_;
    host::Preparation preparation_{host::Preparation::Keychain::inMemory};
    std::unique_ptr<host::SingleInstance> instance_;
    std::unique_ptr<AppRuntime> runtime_;
    test::ScreenHarness ui_;
};

TEST_F(UnwritableFolderTest, IsNoOtherProcesssHoldAndTheWindowSaysWhatIsWrongUntilRetryTakesItOnceMended)
{
    for (UnwritableFolder& folder : unwritableFolders()) {
        SCOPED_TRACE(folder.what);
        start(folder);
        EXPECT_EQ(instance_->folderProblem().kind, folder.kind);
        EXPECT_EQ(instance_->folderProblem().path, folder.folder());
        // Nothing was left in it: neither a lock file nor what told why.
        EXPECT_EQ(QDir(folder.folder()).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList());

        ASSERT_TRUE(ui_.waitUntil([&] { return ui_.isShown("databaseProblem"); }));
        EXPECT_EQ(ui_.text("databaseProblem.title"), folder.title);
        const QString message = ui_.text("databaseProblem.message");
        EXPECT_TRUE(message.contains(folder.folder())) << message.toStdString();
        EXPECT_FALSE(ui_.text("databaseProblem.detail").isEmpty());
        EXPECT_TRUE(ui_.isShown("databaseProblem.retry"));
        EXPECT_TRUE(ui_.isShown("databaseProblem.quit"));
        // Renaming the database mends neither.
        EXPECT_FALSE(ui_.isShown("databaseProblem.moveAside"));
        EXPECT_TRUE(ui_.waitUntil([&] { return ui_.focused() == "databaseProblem.retry"; }))
            << ui_.focused().toStdString();

        // Retry before it is mended says so and leaves the window as it was.
        ui_.click("databaseProblem.retry");
        EXPECT_TRUE(ui_.waitUntil([&] { return !ui_.text("databaseProblem.error").isEmpty(); }));
        EXPECT_TRUE(ui_.isShown("databaseProblem"));
        EXPECT_EQ(ui_.text("databaseProblem.title"), folder.title);

        folder.mend();
        ui_.click("databaseProblem.retry");
        EXPECT_TRUE(ui_.waitUntil([&] { return !ui_.isShown("databaseProblem"); }))
            << ui_.text("databaseProblem.title").toStdString();
        EXPECT_TRUE(ui_.waitUntil([&] { return ui_.isShown("onboarding.connect"); }));
        // The folder is this process's now: a later start is handed over to it.
        EXPECT_TRUE(QFileInfo::exists(instance_->lockPath()));
        auto later = std::async(std::launch::async, [&] {
            return host::SingleInstance(folder.folder(), sockets_.path()).claim(std::chrono::seconds(5));
        });
        ASSERT_TRUE(
            test::waitUntil([&] { return later.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
        EXPECT_EQ(later.get(), Claim::handedOver);
        stop();
    }
}

TEST_F(UnwritableFolderTest, QuitEndsTheLoopWithZero)
{
    std::vector<UnwritableFolder> folders = unwritableFolders();
    if (folders.empty())
        GTEST_SKIP() << "this process can neither mount nor be refused a write";
    start(folders.front());
    ASSERT_TRUE(ui_.waitUntil([&] { return ui_.isShown("databaseProblem.quit"); }));
    QTimer::singleShot(0, [this] { ui_.click("databaseProblem.quit"); });
    EXPECT_EQ(QGuiApplication::exec(), 0);
    stop();
}

TEST_F(UnwritableFolderTest, TheExecutableStaysUpWithoutASanitizerReportAndEndsWithZeroOnAHangUp)
{
    for (UnwritableFolder& folder : unwritableFolders()) {
        SCOPED_TRACE(folder.what);
        // Started from this thread, the process sees the folder as this thread does.
        QProcess kestrune;
        kestrune.setProcessChannelMode(QProcess::MergedChannels);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_DATA_HOME"), folder.root());
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), sockets_.path());
        kestrune.setProcessEnvironment(environment);
        QByteArray output;
        QObject::connect(&kestrune, &QProcess::readyRead, [&] { output += kestrune.readAll(); });
        kestrune.start(QStringLiteral(KESTRUNE_EXECUTABLE), {});
        ASSERT_TRUE(kestrune.waitForStarted());
        // The line goes out once the event loop runs, the window made.
        const QByteArray said = "[Host] Nothing can be written in the data folder " + folder.folder().toUtf8();
        EXPECT_TRUE(test::waitUntil([&] { return output.contains(said) || kestrune.state() == QProcess::NotRunning; }))
            << output.toStdString();
        ASSERT_EQ(kestrune.state(), QProcess::Running) << output.toStdString();
        ::kill(static_cast<pid_t>(kestrune.processId()), SIGHUP);
        ASSERT_TRUE(test::waitUntil([&] { return kestrune.state() == QProcess::NotRunning; }));
        output += kestrune.readAll();
        EXPECT_EQ(kestrune.exitStatus(), QProcess::NormalExit) << output.toStdString();
        EXPECT_EQ(kestrune.exitCode(), 0) << output.toStdString();
        EXPECT_FALSE(output.contains("Sanitizer") || output.contains("runtime error:")) << output.toStdString();
    }
}

}  // namespace
