/*
 * Builds the table that turns a location into a page. Each route holds a builder that looks its
 * screen up in the registry when it runs, so entries are resolved when a page is built, not when
 * the table is made. Tab builders also share previousNavIndexProvider, from which they get the
 * slide direction. The builders capture the container by reference, so it must outlive the
 * configuration.
 */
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

Page* buildDirectionalPage(QUrl source, QObject* viewModel, bool isBack, const RouteState& state)
{
    PageTransition transition;
    transition.kind = PageTransition::Kind::Slide;
    // The sign gives the side: -1.0 starts at the left, 1.0 at the right.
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

// The QML of a page the application registered (the router's own pages lie in the application, a
// layer above this table); empty when nobody did.
QUrl sourceOf(ProviderContainer& container, ScreenId id)
{
    const ScreenEntry* entry = container.read(screenRegistryProvider)->find(id);
    return entry ? entry->source : QUrl();
}

// The registered screen, or the placeholder showing the route.
Screen screen(ProviderContainer& container, ScreenId id, const RouteState& state, bool canGoBack)
{
    // An entry without makeViewModel gives a page with a null view model; an id without an entry
    // gets the placeholder, whose own QML also comes from the registry and may be an empty URL.
    if (const ScreenEntry* entry = container.read(screenRegistryProvider)->find(id)) {
        const ScreenContext context{&container, state.router, state};
        return {entry->source, entry->makeViewModel ? entry->makeViewModel(context) : nullptr};
    }
    return {sourceOf(container, ScreenId::PlaceholderScreen),
            new PlaceholderViewModel(screenName(id), state.location, canGoBack, state.router)};
}

routing::Route topLevel(ProviderContainer& container, QString path, ScreenId id, bool canGoBack = true)
{
    return {std::move(path), [&container, id, canGoBack](const RouteState& state) {
                const Screen s = screen(container, id, state, canGoBack);
                return new Page(state.pageKey, s.source, s.viewModel, state.location);
            }};
}

routing::Route tab(ProviderContainer& container, QString path, ScreenId id, int index)
{
    return {std::move(path), [&container, id, index](const RouteState& state) {
                // The old index must be read before it is overwritten. Going from Settings (2) to
                // Milestones (1), 2 > 1 slides from the left; then 1 is stored, so a move back to
                // Settings tests 1 > 2 and slides from the right. An equal index counts as
                // forward.
                const bool isBack = container.read(previousNavIndexProvider) > index;
                container.notifier(previousNavIndexProvider)->set(index);
                const Screen s = screen(container, id, state, false);
                return buildDirectionalPage(s.source, s.viewModel, isBack, state);
            }};
}

}  // namespace

routing::RouterConfig appRouterConfig(ProviderContainer& container, bool signedIn)
{
    routing::ShellRoute shell;
    shell.routes = {tab(container, QStringLiteral("/"), ScreenId::CockpitScreen, 0),
                    tab(container, QStringLiteral("/planning"), ScreenId::MilestoneListScreen, 1),
                    tab(container, QStringLiteral("/settings"), ScreenId::SettingsScreen, 2)};
    shell.build = [&container](const RouteState& state) {
        auto* page =
            new Page(QStringLiteral("shell"), sourceOf(container, ScreenId::AppShell), nullptr, state.location);
        // The page is made without a view model first, because AppShellViewModel needs the page to
        // follow its child.
        page->setViewModel(new AppShellViewModel(page, state.router, getNavIndexFromLocation(state.location)));
        return page;
    };
    shell.update = [](Page& page, const RouteState& state) {
        // Moves the selection on the existing shell page instead of building another view model; a
        // page with a different kind of view model is left alone.
        if (auto* viewModel = qobject_cast<AppShellViewModel*>(page.viewModel()))
            viewModel->setCurrentIndex(getNavIndexFromLocation(state.location));
    };

    routing::RouterConfig config;
    config.routes = {
        topLevel(container, QStringLiteral("/onboarding"), ScreenId::OnboardingScreen, false),
        std::move(shell),
        topLevel(container, QStringLiteral("/workspace/setup"), ScreenId::WorkspaceSetupScreen),
        topLevel(container, QStringLiteral("/repository/:id"), ScreenId::RepositoryDetailScreen),
        topLevel(container, QStringLiteral("/planning/milestone/:id"), ScreenId::MilestoneDetailScreen),
        topLevel(container, QStringLiteral("/planning/setup"), ScreenId::PlanningSetupScreen),
        topLevel(container, QStringLiteral("/planning/capacity/:workspaceId"), ScreenId::CapacitySettingsScreen),
        topLevel(container, QStringLiteral("/risks"), ScreenId::RisksListScreen),
    };
    // signedIn is copied, so this table's redirect keeps the answer it was made with; makeRouter
    // builds another table when that changes.
    config.redirect = [signedIn](const QString& path) { return signInRedirect(signedIn, path); };
    config.errorPage = [&container](const RouteState& state) {
        return new Page(state.pageKey, sourceOf(container, ScreenId::NotFoundScreen),
                        new NotFoundViewModel(state.location, state.router), state.location);
    };
    return config;
}

}  // namespace kestrune
