// The host opens its window with its initial frame and the process ends with 0 when the window
// is closed, or when it is asked to end by SIGTERM or SIGINT; it has its icon; and one process at a
// time runs on a data folder.
#include "host.h"
#include "single_instance.h"
#include "support/screen/screen_harness.h"
#include "support/temp_documents.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <future>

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
    for (const int signal : {SIGTERM, SIGINT}) {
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

TEST_F(SingleInstanceTest, AHolderThatDoesNotAnswerIsReportedAsRunning)
{
    auto holder = instance();
    ASSERT_EQ(holder->claim(std::chrono::seconds(0)), Claim::first);
    holder->stopAnswering();
    EXPECT_EQ(claimElsewhere(std::chrono::milliseconds(300)), Claim::alreadyRunning);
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

}  // namespace
