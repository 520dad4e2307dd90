/*
 * Registers the capacity settings screen by pairing its id with its QML page and a factory that
 * builds the view model from the route's workspaceId and the router.
 */
#include "features/capacity/presentation/capacity_screens.h"

#include "features/capacity/presentation/capacity_settings_view_model.h"

namespace kestrune {

QList<ScreenEntry> capacityScreens()
{
    return {{ScreenId::CapacitySettingsScreen,
             QUrl(QStringLiteral("qrc:/Kestrune/features/capacity/presentation/CapacitySettingsScreen.qml")),
             [](const ScreenContext& c) {
                 return new CapacitySettingsViewModel(*c.container, c.route.params.value(QStringLiteral("workspaceId")),
                                                      c.router);
             }}};
}

}  // namespace kestrune
