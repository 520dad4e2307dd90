#pragma once
// Entry of the App library and its root object. kestruneMain() builds the lazily opened database,
// the provider container with that database, and the window with the router's pages; the host
// then runs the event loop.

#include "features/auth/presentation/keyring_prompt_view_model.h"
#include "features/auth/presentation/start_view_model.h"
#include "platform/providers/container.h"
#include "platform/routing/router.h"
#include "platform/ui/engine_singleton.h"
#include "platform/ui/memory_release.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <vector>

class QQmlEngine;
class QQuickWindow;

namespace kestrune {

class AppDatabase;
class DatabaseProblemViewModel;
class Theme;
namespace ui {
class MessageBar;
}

// The root object (the singleton KestruneApp in QML): the title and the current router. A new
// router from routerProvider replaces the old one; the theme and title stay. There is no router
// until the start (`start`, StartScreen) is ready: until then the window shows the start screen,
// not a page that the sign-in still being read would replace. The page stacks tell it when a
// transition has ended, so that what the pages they left held is given back.
class KestruneApp : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(kestrune::routing::Router* router READ router NOTIFY routerChanged)
    Q_PROPERTY(kestrune::StartViewModel* start READ start CONSTANT)
    Q_PROPERTY(kestrune::KeyringPromptViewModel* keyringPrompt READ keyringPrompt CONSTANT)

public:
    explicit KestruneApp(ProviderContainer& container);
    static KestruneApp* create(QQmlEngine* engine, QJSEngine* js)
    {
        return ui::EngineSingleton<KestruneApp>::create(engine, js);
    }

    QString title() const { return QStringLiteral("Kestrune"); }
    routing::Router* router() const { return router_.get(); }
    StartViewModel* start() const { return start_.get(); }
    // Whether a keychain call waits on the desktop's unlock prompt, for the window's note.
    KeyringPromptViewModel* keyringPrompt() const { return keyringPrompt_.get(); }

    // A page stack's transition has ended: the pages it left are deleted on this turn of the event
    // loop, and the memory they held is released after them.
    Q_INVOKABLE void pagesSettled();
    void setMemoryRelease(ui::MemoryRelease* release) { memoryRelease_ = release; }

signals:
    void routerChanged();

private:
    void followRouter(ProviderContainer& container);

    std::unique_ptr<StartViewModel> start_;
    std::unique_ptr<KeyringPromptViewModel> keyringPrompt_;
    std::shared_ptr<routing::Router> router_;
    Subscription subscription_;
    QPointer<ui::MemoryRelease> memoryRelease_;
};

// Everything start-up made, alive until the process ends.
struct AppRuntime {
    AppRuntime();
    ~AppRuntime();

    std::shared_ptr<AppDatabase> database;
    std::unique_ptr<ProviderContainer> container;
    std::unique_ptr<Theme> theme;
    std::shared_ptr<ui::MessageBar> messages;
    std::unique_ptr<KestruneApp> app;
    std::unique_ptr<DatabaseProblemViewModel> databaseProblem;
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<ui::MemoryRelease> memoryRelease;  // over `engine`
    std::unique_ptr<QObject> root;                     // the main window, made by `engine`

    // The main window, or null when the QML failed to load.
    QQuickWindow* window() const;
};

// Lets `engine` import the application's QML modules ("import Kestrune"), which lie in the
// resources under qrc:/Kestrune/.
void addKestruneImports(QQmlEngine& engine);

// Registers the feature screens with the route table (see core/routing/screen_registry.h).
void registerScreens();

// Starts the application inside the existing QGuiApplication: the database (nothing is opened
// until the first query), the container whose only override is the database, and the window.
std::unique_ptr<AppRuntime> kestruneMain();

// The same with further overrides (the screenshot tool's and the tests' fakes); `followSystemTheme`
// off keeps the light theme until told otherwise.
std::unique_ptr<AppRuntime> startApp(std::vector<ProviderOverride> extraOverrides, bool followSystemTheme = true);

}  // namespace kestrune
