#include "core/routing/app_routes.h"

#include "core/routing/app_shell_view_model.h"
#include "core/routing/nav_index.h"
#include "core/routing/not_found_view_model.h"
#include "core/routing/placeholder_view_model.h"
#include "core/routing/screen_registry.h"
#include "core/routing/sign_in_redirect.h"

namespace kestrune {

using routing::Page;
using routing::PageTransition;
using routing::RouteState;

namespace {

// The pages' QML belongs to the application, a layer above this table: it registers them.
QUrl registeredSource(const QString& name)
{
    const auto entry = ScreenRegistry::instance().find(name);
    return entry ? entry->source : QUrl();
}

}  // namespace

QUrl appShellSource()
{
    return registeredSource(QStringLiteral("AppShell"));
}

QUrl notFoundSource()
{
    return registeredSource(QStringLiteral("NotFoundScreen"));
}

QUrl placeholderSource()
{
    return registeredSource(QStringLiteral("PlaceholderScreen"));
}

Page* buildDirectionalPage(QUrl source, QObject* viewModel, bool isBack, const RouteState& state)
{
    PageTransition transition;
    transition.kind = PageTransition::Kind::Slide;
    transition.slideFrom = isBack ? -1.0 : 1.0;
    transition.enterMs = 250;
    transition.exitMs = 200;
    return new Page(state.pageKey, std::move(source), viewModel, state.location, transition);
}

namespace {

struct Screen {
    QUrl source;
    QObject* viewModel;
};

// The registered screen of that name, or the placeholder showing the route.
Screen screen(ProviderContainer& container, const QString& name, const RouteState& state, bool canGoBack)
{
    if (const auto entry = ScreenRegistry::instance().find(name)) {
        const ScreenContext context{&container, state.router, state};
        return {entry->source, entry->makeViewModel ? entry->makeViewModel(context) : nullptr};
    }
    return {placeholderSource(), new PlaceholderViewModel(name, state.location, canGoBack, state.router)};
}

routing::Route topLevel(ProviderContainer& container, QString path, QString name, bool canGoBack = true)
{
    return {std::move(path), [&container, name = std::move(name), canGoBack](const RouteState& state) {
                const Screen s = screen(container, name, state, canGoBack);
                return new Page(state.pageKey, s.source, s.viewModel, state.location);
            }};
}

routing::Route tab(ProviderContainer& container, QString path, QString name, int index)
{
    return {std::move(path), [&container, name = std::move(name), index](const RouteState& state) {
                const bool isBack = previousNavIndex > index;
                previousNavIndex = index;
                const Screen s = screen(container, name, state, false);
                return buildDirectionalPage(s.source, s.viewModel, isBack, state);
            }};
}

}  // namespace

routing::RouterConfig appRouterConfig(ProviderContainer& container, bool signedIn)
{
    routing::ShellRoute shell;
    shell.routes = {tab(container, QStringLiteral("/"), QStringLiteral("CockpitScreen"), 0),
                    tab(container, QStringLiteral("/planning"), QStringLiteral("MilestoneListScreen"), 1),
                    tab(container, QStringLiteral("/settings"), QStringLiteral("SettingsScreen"), 2)};
    shell.build = [](const RouteState& state) {
        auto* page = new Page(QStringLiteral("shell"), appShellSource(), nullptr, state.location);
        page->setViewModel(new AppShellViewModel(page, state.router, getNavIndexFromLocation(state.location)));
        return page;
    };
    shell.update = [](Page& page, const RouteState& state) {
        if (auto* viewModel = qobject_cast<AppShellViewModel*>(page.viewModel()))
            viewModel->setCurrentIndex(getNavIndexFromLocation(state.location));
    };

    routing::RouterConfig config;
    config.routes = {
        topLevel(container, QStringLiteral("/onboarding"), QStringLiteral("OnboardingScreen"), false),
        std::move(shell),
        topLevel(container, QStringLiteral("/workspace/setup"), QStringLiteral("WorkspaceSetupScreen")),
        topLevel(container, QStringLiteral("/repository/:id"), QStringLiteral("RepositoryDetailScreen")),
        topLevel(container, QStringLiteral("/planning/milestone/:id"), QStringLiteral("MilestoneDetailScreen")),
        topLevel(container, QStringLiteral("/planning/setup"), QStringLiteral("PlanningSetupScreen")),
        topLevel(container, QStringLiteral("/planning/capacity/:workspaceId"),
                 QStringLiteral("CapacitySettingsScreen")),
        topLevel(container, QStringLiteral("/risks"), QStringLiteral("RisksListScreen")),
    };
    config.redirect = [signedIn](const QString& path) { return signInRedirect(signedIn, path); };
    config.errorPage = [](const RouteState& state) {
        return new Page(state.pageKey, notFoundSource(), new NotFoundViewModel(state.location, state.router),
                        state.location);
    };
    return config;
}

}  // namespace kestrune
