#include "app.h"

#include "core/database/database.h"
#include "core/database/database_provider.h"
#include "core/routing/app_shell_view_model.h"
#include "core/routing/router_provider.h"
#include "core/routing/screen_registry.h"
#include "core/theme/theme.h"
#include "features/auth/presentation/auth_screens.h"
#include "features/capacity/presentation/capacity_screens.h"
#include "features/cockpit/presentation/cockpit_screens.h"
#include "features/database_problem/presentation/database_problem_view_model.h"
#include "features/planning/presentation/planning_screens.h"
#include "features/productboard/presentation/show_push_to_productboard_dialog.h"
#include "features/repository/presentation/repository_screens.h"
#include "features/settings/presentation/settings_screens.h"
#include "features/workspace/presentation/workspace_screens.h"
#include "platform/base/log.h"
#include "platform/ui/accessibility.h"
#include "platform/ui/desktop_input.h"
#include "platform/ui/frame_pacing.h"
#include "platform/ui/message_bar.h"

#include <QGuiApplication>
#include <QLocale>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlError>
#include <QQuickStyle>
#include <QQuickWindow>

#include <stdexcept>

namespace kestrune {

KestruneApp::KestruneApp(ProviderContainer& container)
    : start_(std::make_unique<StartViewModel>(container)),
      keyringPrompt_(std::make_unique<KeyringPromptViewModel>(container))
{
    if (start_->ready()) {
        followRouter(container);
        return;
    }
    connect(start_.get(), &StartViewModel::readyChanged, this, [this, &container] {
        if (start_->ready() && !router_)
            followRouter(container);
    });
}

void KestruneApp::followRouter(ProviderContainer& container)
{
    subscription_ = container.listen(routerProvider, [this](const std::shared_ptr<routing::Router>& router) {
        router_ = router;
        emit routerChanged();
    });
    router_ = container.read(routerProvider);
    emit routerChanged();
}

void KestruneApp::pagesSettled()
{
    if (memoryRelease_)
        memoryRelease_->request();
}

AppRuntime::AppRuntime() = default;

AppRuntime::~AppRuntime()
{
    // The window goes first: its pages show view models that also the routers' pages hold.
    root.reset();
    memoryRelease.reset();
    engine.reset();
    databaseProblem.reset();
    app.reset();
    // Work still on its way to the database (a provider's read, a sync) ends while all it touches
    // is whole. Its suspended coroutine holds the database, which would otherwise never go, and
    // with it everything the coroutine holds.
    if (database)
        database->executor().settle();
    container.reset();
    // Routers and their pages are deleted later (a view may still show them); nothing runs the
    // event loop after this, so do it now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QQuickWindow* AppRuntime::window() const
{
    return qobject_cast<QQuickWindow*>(root.get());
}

std::shared_ptr<const ScreenRegistry> appScreens()
{
    auto screens = std::make_shared<ScreenRegistry>();
    // The router's own pages, which lie in the application.
    screens->add({ScreenId::AppShell, QUrl(QStringLiteral("qrc:/Kestrune/AppShell.qml")), {}});
    screens->add({ScreenId::NotFoundScreen, QUrl(QStringLiteral("qrc:/Kestrune/NotFoundScreen.qml")), {}});
    screens->add({ScreenId::PlaceholderScreen, QUrl(QStringLiteral("qrc:/Kestrune/PlaceholderScreen.qml")), {}});
    // Each feature declares its screens beside them.
    screens->add(authScreens());
    screens->add(workspaceScreens());
    screens->add(settingsScreens());
    // The push dialog belongs to a feature above planning, which opens it: the one dialog wired here.
    screens->add(planningScreens(showPushToProductboardDialog));
    screens->add(capacityScreens());
    screens->add(repositoryScreens());
    screens->add(cockpitScreens());
    return screens;
}

void addKestruneImports(QQmlEngine& engine)
{
    engine.addImportPath(QStringLiteral("qrc:/"));
    ui::installAccessibleInterfaces();
}

namespace {

// The files of the pages the router shows first, a shell's tab page too, load on the engine's
// loader thread while the window is made, and the page stacks then find them ready. Before there
// is a router (the stored sign-in is still being read) nothing is loaded that may not be shown.
void preloadFirstPages(QQmlEngine& engine, const routing::Router* router)
{
    if (!router)
        return;
    QList<QUrl> sources;
    for (const routing::Page* page : router->pages()) {
        sources.append(page->source());
        const auto* shell = qobject_cast<const AppShellViewModel*>(page->viewModel());
        if (shell && shell->child())
            sources.append(shell->child()->source());
    }
    for (const QUrl& source : sources) {
        // Held while it loads; once loaded, the engine's cache keeps the file for the page stack.
        auto* component = new QQmlComponent(&engine, source, QQmlComponent::Asynchronous, &engine);
        if (!component->isLoading()) {
            component->deleteLater();
            continue;
        }
        QObject::connect(component, &QQmlComponent::statusChanged, component, [component] {
            if (!component->isLoading())
                component->deleteLater();
        });
    }
}

}  // namespace

std::unique_ptr<AppRuntime> startApp(std::vector<ProviderOverride> extraOverrides, bool followSystemTheme)
{
    // The Qt Quick side needs the GUI application object before any platform service is used.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        throw std::logic_error("the App library needs a QGuiApplication");
    // Set once per process: Qt complains when it is set again after QML was loaded (the screenshot
    // tool starts the application many times).
    if (QQuickStyle::name() != QLatin1String("Material"))
        QQuickStyle::setStyle(QStringLiteral("Material"));
    // English (United States) is the only locale the screens are written for.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    auto runtime = std::make_unique<AppRuntime>();
    runtime->database = std::make_shared<AppDatabase>();
    std::vector<ProviderOverride> overrides{databaseProvider.overrideWithValue(runtime->database),
                                            screenRegistryProvider.overrideWithValue(appScreens())};
    for (auto& o : extraOverrides)
        overrides.push_back(std::move(o));
    runtime->container = std::make_unique<ProviderContainer>(std::move(overrides));
    runtime->theme = std::make_unique<Theme>();
    if (followSystemTheme)
        runtime->theme->followSystem();
    runtime->messages = runtime->container->read(ui::messageBarProvider);
    runtime->app = std::make_unique<KestruneApp>(*runtime->container);
    runtime->databaseProblem = std::make_unique<DatabaseProblemViewModel>(*runtime->container);

    // A plain engine: the screens come in one variant, and the file selector an application engine
    // brings along would look for "+selector" folders beside every file it loads.
    runtime->engine = std::make_unique<QQmlEngine>();
    addKestruneImports(*runtime->engine);
    runtime->memoryRelease = std::make_unique<ui::MemoryRelease>(*runtime->engine);
    runtime->app->setMemoryRelease(runtime->memoryRelease.get());
    ui::EngineSingleton<KestruneApp>::bind(*runtime->engine, runtime->app.get());
    ui::EngineSingleton<Theme>::bind(*runtime->engine, runtime->theme.get());
    ui::EngineSingleton<ui::MessageBar>::bind(*runtime->engine, runtime->messages.get());
    ui::EngineSingleton<DatabaseProblemViewModel>::bind(*runtime->engine, runtime->databaseProblem.get());
    QQmlComponent main(runtime->engine.get(), QUrl(QStringLiteral("qrc:/Kestrune/Main.qml")));
    preloadFirstPages(*runtime->engine, runtime->app->router());
    runtime->root.reset(main.create());
    QQuickWindow* window = runtime->window();
    if (!window) {
        for (const QQmlError& error : main.errors())
            log::console(QStringLiteral("[App] ") + error.toString());
        log::console(QStringLiteral("[App] the main window could not be loaded"));
        return runtime;
    }
    // What the lists make ahead of being scrolled into view is made between the window's frames.
    runtime->engine->setIncubationController(window->incubationController());
    ui::preparePointer(window);
    ui::paceFrames(window);
    ui::installDesktopInput(window);
    return runtime;
}

std::unique_ptr<AppRuntime> kestruneMain()
{
    return startApp({});
}

}  // namespace kestrune
