#include "host.h"

#include "command_line.h"
#include "single_instance.h"

#include "features/storage/presentation/database_problem_view_model.h"
#include "platform/base/paths.h"
#include "platform/storage/keychain_secure_store.h"
#include "platform/ui/fonts.h"
#include "platform/ui/renderer.h"

#include <QDesktopServices>
#include <QEventLoop>
#include <QGuiApplication>
#include <QIcon>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlError>
#include <QQuickWindow>
#include <QSettings>
#include <QStandardPaths>

#include <sqlite3.h>

#include <csignal>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace kestrune::host {

namespace {

void registerSecureStorage()
{
    // The keychain store talks to the desktop's Secret Service over D-Bus when App first asks;
    // it needs the application's name, set with the application object, and nothing else here
    // (the preparation has loaded its client library).
}

void registerPreferences()
{
    // A preferences store the application does not use; kept in the platform's native format.
    QSettings::setDefaultFormat(QSettings::NativeFormat);
}

void registerSqlite()
{
    // Only the library is provided: App opens its file itself, on first use.
    sqlite3_initialize();
}

void registerUrlOpening()
{
    // QDesktopServices hands addresses to the desktop's default handlers; nothing to register.
}

// A signal handler may only write to a descriptor; the event loop reads the other end.
int signalPipe[2] = {-1, -1};

void onQuitSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[0], &byte, 1);
}

QString socketFolder(const QString& dataFolder)
{
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return runtime.isEmpty() ? dataFolder : runtime;
}

}  // namespace

int showAlreadyRunning()
{
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.loadUrl(QUrl(QStringLiteral("qrc:/kestrune/host/AlreadyRunning.qml")), QQmlComponent::PreferSynchronous);
    // Its imports may still be resolved on the engine's loader thread: the engine must not go (nor
    // the component be used) before they are.
    if (component.isLoading()) {
        QEventLoop loading;
        QObject::connect(&component, &QQmlComponent::statusChanged, &loading, [&] {
            if (!component.isLoading())
                loading.quit();
        });
        loading.exec();
    }
    std::unique_ptr<QObject> window(component.isReady() ? component.create() : nullptr);
    if (!window) {
        for (const QQmlError& error : component.errors())
            std::fprintf(stderr, "kestrune: %s\n", qPrintable(error.toString()));
        std::fputs("kestrune: Kestrune is already running with this data folder\n", stderr);
        return 1;
    }
    QObject::connect(&engine, &QQmlEngine::quit, QGuiApplication::instance(), &QCoreApplication::quit);
    QGuiApplication::exec();
    return 1;
}

void showFolderProblem(AppRuntime& runtime, SingleInstance& instance)
{
    runtime.databaseProblem->showFolderProblem(
        instance.folderProblem(), [&instance]() -> std::optional<DatabaseProblem> {
            switch (instance.claim(std::chrono::milliseconds(0))) {
            case SingleInstance::Claim::first: return std::nullopt;
            case SingleInstance::Claim::unwritable: return instance.folderProblem();
            case SingleInstance::Claim::handedOver:
                // Another start took the folder meanwhile and has shown its window: this one ends.
                QCoreApplication::quit();
                throw std::runtime_error("Kestrune was started again meanwhile; its window is in front");
            case SingleInstance::Claim::alreadyRunning: break;
            }
            throw std::runtime_error(
                "Another Kestrune uses this data folder and does not answer. Close it, then try again.");
        });
}

QuitOnSignals::QuitOnSignals()
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0) {
        std::perror("kestrune: no quit on signals");
        return;
    }
    notifier_ = std::make_unique<QSocketNotifier>(signalPipe[1], QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [] {
        char byte = 0;
        [[maybe_unused]] const ssize_t read = ::read(signalPipe[1], &byte, 1);
        QCoreApplication::quit();
    });
    struct sigaction action {};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    // A closed terminal (SIGHUP) ends the process the same way.
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
        sigaction(signal, &action, nullptr);
}

QuitOnSignals::~QuitOnSignals()
{
    if (!notifier_)
        return;
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
        std::signal(signal, SIG_DFL);
    notifier_.reset();
    ::close(signalPipe[0]);
    ::close(signalPipe[1]);
    signalPipe[0] = signalPipe[1] = -1;
}

QIcon applicationIcon()
{
    // Installed, the icon theme has it; run from the build tree, it does not.
    return QIcon::fromTheme(QString::fromLatin1(applicationId),
                            QIcon(QStringLiteral(":/kestrune/icons/app.kestrune.Kestrune.svg")));
}

void iconAfterFirstFrame(QQuickWindow* window)
{
    // Looking the icon up and drawing it from its SVG (Qt's SVG plug-ins, loaded then) would hold
    // the first frame back by some tens of milliseconds; on the event loop's next turn after that
    // frame the window gets it. The frame may be swapped on a render thread.
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window, [] { QGuiApplication::setWindowIcon(applicationIcon()); },
        static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
}

void registerPlugins()
{
    registerSecureStorage();
    registerPreferences();
    registerSqlite();
    registerUrlOpening();
}

Preparation::Preparation(Keychain keychain) : fonts_([] { ui::preferInstalledIconFontFile(); })
{
    if (keychain == Keychain::platform)
        keychainBackend_ = std::jthread([] { preloadKeychainBackend(); });
}

void Preparation::awaitFonts()
{
    if (fonts_.joinable())
        fonts_.join();
}

std::unique_ptr<AppRuntime> openMainWindow(Preparation& preparation)
{
    preparation.awaitFonts();
    ui::chooseRenderer();
    auto runtime = kestruneMain();
    QQuickWindow* window = runtime->window();
    if (!window)
        return nullptr;
    // The frame the window was laid out with is kept through showing it.
    const QRect frame = window->geometry();
    window->setGeometry(frame);
    registerPlugins();
    return runtime;
}

int run(int argc, char** argv, const std::function<void(QQuickWindow*)>& opened)
{
    if (const std::optional<int> answered = answerCommandLine(argc, argv))
        return *answered;
    // Begun first: it overlaps the application object's connection to the display.
    Preparation preparation;
    std::vector<char*> arguments = applicationArguments(argc, argv);
    int count = int(arguments.size()) - 1;
    QGuiApplication application(count, arguments.data());
    QGuiApplication::setApplicationName(QStringLiteral("Kestrune"));
    QGuiApplication::setOrganizationName(QStringLiteral("Kestrune"));
    QGuiApplication::setDesktopFileName(QString::fromLatin1(applicationId));
    QGuiApplication::setQuitOnLastWindowClosed(true);
    // One process per data folder; without a folder App reports the failure itself.
    std::unique_ptr<SingleInstance> instance;
    bool folderTaken = true;
    if (const std::optional<QString> folder = paths::documentsDirectory()) {
        instance = std::make_unique<SingleInstance>(*folder, socketFolder(*folder));
        // Long enough for a closing window's process to close its database.
        switch (instance->claim(std::chrono::seconds(10))) {
        case SingleInstance::Claim::first: break;
        case SingleInstance::Claim::handedOver: return 0;
        case SingleInstance::Claim::alreadyRunning:
            QGuiApplication::setWindowIcon(applicationIcon());
            return showAlreadyRunning();
        // The window says what is wrong with the folder, and takes it once that is mended.
        case SingleInstance::Claim::unwritable: folderTaken = false; break;
        }
    }
    const QuitOnSignals quitOnSignals;
    auto runtime = openMainWindow(preparation);
    if (!runtime) {
        std::fputs("kestrune: the main window could not be opened\n", stderr);
        return 1;
    }
    iconAfterFirstFrame(runtime->window());
    if (instance) {
        if (!folderTaken)
            showFolderProblem(*runtime, *instance);
        instance->showOnLaterStarts(runtime->window());
        QObject::connect(&application, &QGuiApplication::lastWindowClosed, instance.get(),
                         &SingleInstance::stopAnswering);
    }
    if (opened)
        opened(runtime->window());
    return QGuiApplication::exec();
}

}  // namespace kestrune::host
