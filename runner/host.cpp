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

#include <cstdio>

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

}  // namespace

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
    auto runtime = openMainWindow(preparation);
    if (!runtime) {
        std::fputs("kestrune: the main window could not be opened\n", stderr);
        return 1;
    }
    return QGuiApplication::exec();
}

}  // namespace kestrune::host
