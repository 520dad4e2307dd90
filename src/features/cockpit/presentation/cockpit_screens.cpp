/*
 * Pairs each of the cockpit's two screen ids with its QML file and a factory for its view model;
 * the factories pass on the context's container and router but no parent, so the caller receives
 * the new object.
 */
#include "features/cockpit/presentation/cockpit_screens.h"

#include "features/cockpit/presentation/cockpit_view_model.h"
#include "features/cockpit/presentation/risks_list_view_model.h"

namespace kestrune {

QList<ScreenEntry> cockpitScreens()
{
    return {
        {ScreenId::CockpitScreen, QUrl(QStringLiteral("qrc:/Kestrune/features/cockpit/presentation/CockpitScreen.qml")),
         [](const ScreenContext& c) { return new CockpitViewModel(*c.container, c.router); }},
        {ScreenId::RisksListScreen,
         QUrl(QStringLiteral("qrc:/Kestrune/features/cockpit/presentation/RisksListScreen.qml")),
         [](const ScreenContext& c) { return new RisksListViewModel(*c.container, c.router); }},
    };
}

}  // namespace kestrune
