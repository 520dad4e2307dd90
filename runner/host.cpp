#include "host.h"

#include "platform/storage/keychain_secure_store.h"
#include "platform/ui/fonts.h"
#include "platform/ui/renderer.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QIcon>
#include <QQuickWindow>
#include <QSettings>

#include <sqlite3.h>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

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

}  // namespace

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
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

QuitOnSignals::~QuitOnSignals()
{
    if (!notifier_)
        return;
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGINT, SIG_DFL);
    notifier_.reset();
    ::close(signalPipe[0]);
    ::close(signalPipe[1]);
    signalPipe[0] = signalPipe[1] = -1;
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

int run(int argc, char** argv)
{
    // Begun first: it overlaps the application object's connection to the display.
    Preparation preparation;
    QGuiApplication application(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Kestrune"));
    QGuiApplication::setOrganizationName(QStringLiteral("Kestrune"));
    QGuiApplication::setDesktopFileName(QStringLiteral("kestrune"));
    QGuiApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("kestrune")));
    QGuiApplication::setQuitOnLastWindowClosed(true);
    const QuitOnSignals quitOnSignals;
    auto runtime = openMainWindow(preparation);
    if (!runtime) {
        std::fputs("kestrune: the main window could not be opened\n", stderr);
        return 1;
    }
    return QGuiApplication::exec();
}

}  // namespace kestrune::host
