#pragma once
// Where the route table finds the screens of the features. The table names each screen by a
// ScreenId; each feature declares, beside its screens, their entries (the id, the QML file, how to
// make the view model), and the application collects them into the registry that its container
// holds. The route table so needs nothing from the features, and a misspelt screen does not
// compile; an id nobody registered shows a placeholder with the screen's name.

#include "platform/providers/providers.h"
#include "platform/routing/router.h"

#include <QObject>
#include <QUrl>

#include <functional>
#include <map>
#include <memory>

namespace kestrune {

class Screens {
    Q_GADGET

public:
    // The pages the route table shows, named as their QML files; the first three are the router's
    // own pages, which the application registers.
    enum class Id {
        AppShell,
        NotFoundScreen,
        PlaceholderScreen,
        OnboardingScreen,
        CockpitScreen,
        MilestoneListScreen,
        SettingsScreen,
        WorkspaceSetupScreen,
        RepositoryDetailScreen,
        MilestoneDetailScreen,
        PlanningSetupScreen,
        CapacitySettingsScreen,
        RisksListScreen,
    };
    Q_ENUM(Id)
};
using ScreenId = Screens::Id;

// "CockpitScreen" for ScreenId::CockpitScreen: what a placeholder shows.
QString screenName(ScreenId id);

// What a screen's view model is made with.
struct ScreenContext {
    ProviderContainer* container = nullptr;
    routing::Router* router = nullptr;
    routing::RouteState route;
};

struct ScreenEntry {
    ScreenId id;
    QUrl source;
    // The view model (the page owns it); empty for a screen without one.
    std::function<QObject*(const ScreenContext&)> makeViewModel;
};

class ScreenRegistry {
public:
    // A later entry of the same id replaces the earlier one.
    void add(ScreenEntry entry);
    void add(const QList<ScreenEntry>& entries);
    // Null when nobody registered the screen.
    const ScreenEntry* find(ScreenId id) const;

private:
    std::map<ScreenId, ScreenEntry> entries_;
};

// The registry the routers of this container build their pages from: empty (every route shows its
// placeholder) until the application overrides it with its screens.
extern const Provider<std::shared_ptr<const ScreenRegistry>> screenRegistryProvider;

}  // namespace kestrune
