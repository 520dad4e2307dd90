#include "host.h"

#include "single_instance.h"

#include "platform/base/paths.h"
#include "platform/storage/keychain_secure_store.h"
#include "platform/ui/fonts.h"
#include "platform/ui/renderer.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QIcon>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSettings>
#include <QStandardPaths>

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

// Said in a window of its own when the folder's holder does not answer; nothing of App is started.
int showAlreadyRunning()
{
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(R"(
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

ApplicationWindow {
    title: "Kestrune"
    width: 460
    height: 180
    visible: true
    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 24
        spacing: 12
        Label { Layout.fillWidth: true; wrapMode: Text.Wrap; text: "Kestrune is already running"; font.pixelSize: 18 }
        Label {
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            text: "Another Kestrune window uses the same data folder. Switch to that window, or close it and start Kestrune again."
        }
        Button { Layout.alignment: Qt.AlignRight; text: "OK"; focus: true; onClicked: Qt.quit() }
    }
}
)",
                      QUrl(QStringLiteral("kestrune:already-running")));
    std::unique_ptr<QObject> window(component.create());
    if (!window) {
        std::fputs("kestrune: Kestrune is already running with this data folder\n", stderr);
        return 1;
    }
    QObject::connect(&engine, &QQmlEngine::quit, QGuiApplication::instance(), &QCoreApplication::quit);
    QGuiApplication::exec();
    return 1;
}

QString socketFolder(const QString& dataFolder)
{
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return runtime.isEmpty() ? dataFolder : runtime;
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

QIcon applicationIcon()
{
    // Installed, the icon theme has it; run from the build tree, it does not.
    return QIcon::fromTheme(QStringLiteral("kestrune"), QIcon(QStringLiteral(":/kestrune/icons/kestrune.svg")));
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
    // Begun first: it overlaps the application object's connection to the display.
    Preparation preparation;
    QGuiApplication application(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Kestrune"));
    QGuiApplication::setOrganizationName(QStringLiteral("Kestrune"));
    QGuiApplication::setDesktopFileName(QStringLiteral("kestrune"));
    QGuiApplication::setQuitOnLastWindowClosed(true);
    // One process per data folder; without a folder App reports the failure itself.
    std::unique_ptr<SingleInstance> instance;
    if (const std::optional<QString> folder = paths::documentsDirectory()) {
        instance = std::make_unique<SingleInstance>(*folder, socketFolder(*folder));
        // Long enough for a closing window's process to close its database.
        switch (instance->claim(std::chrono::seconds(10))) {
        case SingleInstance::Claim::first: break;
        case SingleInstance::Claim::handedOver: return 0;
        case SingleInstance::Claim::alreadyRunning:
            QGuiApplication::setWindowIcon(applicationIcon());
            return showAlreadyRunning();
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
        instance->showOnLaterStarts(runtime->window());
        QObject::connect(&application, &QGuiApplication::lastWindowClosed, instance.get(),
                         &SingleInstance::stopAnswering);
    }
    if (opened)
        opened(runtime->window());
    return QGuiApplication::exec();
}

}  // namespace kestrune::host
