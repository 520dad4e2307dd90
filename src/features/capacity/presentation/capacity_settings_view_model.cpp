/*
 * Keeps one tab view model at a time and replaces it when another valid index is chosen. makeTab()
 * turns the index into a concrete tab class; the constructor calls it too, so a tab exists before
 * QML first reads it. The router is held weakly, and going back does nothing once it is gone.
 */
#include "features/capacity/presentation/capacity_settings_view_model.h"

#include "features/capacity/presentation/config_tab_view_model.h"
#include "features/capacity/presentation/team_tab_view_model.h"
#include "features/capacity/presentation/workstreams_tab_view_model.h"

namespace kestrune {

CapacitySettingsViewModel::CapacitySettingsViewModel(ProviderContainer& container, QString workspaceId,
                                                     routing::Router* router, QObject* parent)
    : QObject(parent), container_(container), workspaceId_(std::move(workspaceId)), router_(router)
{
    makeTab();
}

CapacitySettingsViewModel::~CapacitySettingsViewModel() = default;

QStringList CapacitySettingsViewModel::tabIcons() const
{
    return {QStringLiteral("people"), QStringLiteral("category"), QStringLiteral("settings")};
}

void CapacitySettingsViewModel::setTabIndex(int index)
{
    // Choosing the current tab again keeps it with its loaded data. The upper bound must grow
    // together with the cases in makeTab(), whose default would otherwise take any new index.
    if (index < 0 || index > 2 || index == tabIndex_)
        return;
    tabIndex_ = index;
    makeTab();
}

void CapacitySettingsViewModel::makeTab()
{
    // The old tab goes after QML has let go of it.
    std::unique_ptr<CapacityTabViewModel> old = std::move(tab_);
    switch (tabIndex_) {
    case 0: tab_ = std::make_unique<TeamTabViewModel>(container_, workspaceId_); break;
    case 1: tab_ = std::make_unique<WorkstreamsTabViewModel>(container_, workspaceId_); break;
    default: tab_ = std::make_unique<ConfigTabViewModel>(container_, workspaceId_); break;
    }
    emit tabChanged();
    if (old)
        old.release()->deleteLater();
}

void CapacitySettingsViewModel::back()
{
    if (router_)
        router_->pop();
}

}  // namespace kestrune
