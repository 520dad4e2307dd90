/*
 * Ties the id of each planning screen to its QML file and to a factory that builds its view model
 * from the container, router and route in the ScreenContext. The list and detail factories each
 * capture their own copy of `openPush`, so they stay usable after planningScreens has returned.
 */
#include "features/planning/presentation/planning_screens.h"

#include "features/planning/presentation/detail/milestone_detail_view_model.h"
#include "features/planning/presentation/screens/milestone_list_view_model.h"
#include "features/planning/presentation/screens/planning_setup_view_model.h"

namespace kestrune {

QList<ScreenEntry> planningScreens(OpenPushToProductboard openPush)
{
    // The view models are created without a parent here, so whoever calls a factory has to take
    // over the object.
    return {
        {ScreenId::MilestoneListScreen,
         QUrl(QStringLiteral("qrc:/Kestrune/features/planning/presentation/screens/MilestoneListScreen.qml")),
         [openPush](const ScreenContext& c) { return new MilestoneListViewModel(*c.container, c.router, openPush); }},
        {ScreenId::MilestoneDetailScreen,
         QUrl(QStringLiteral("qrc:/Kestrune/features/planning/presentation/detail/MilestoneDetailScreen.qml")),
         [openPush](const ScreenContext& c) {
             return new MilestoneDetailViewModel(*c.container, c.route.params.value(QStringLiteral("id")), c.router,
                                                 openPush);
         }},
        {ScreenId::PlanningSetupScreen,
         QUrl(QStringLiteral("qrc:/Kestrune/features/planning/presentation/screens/PlanningSetupScreen.qml")),
         [](const ScreenContext& c) { return new PlanningSetupViewModel(*c.container, c.router); }},
    };
}

}  // namespace kestrune
