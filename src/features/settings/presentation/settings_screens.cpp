/*
 * Registers the settings page: its id, its QML file and a factory that makes a new view model,
 * without a parent, per call.
 */
#include "features/settings/presentation/settings_screens.h"

#include "features/settings/presentation/settings_view_model.h"

namespace kestrune {

QList<ScreenEntry> settingsScreens()
{
    return {{ScreenId::SettingsScreen,
             QUrl(QStringLiteral("qrc:/Kestrune/features/settings/presentation/SettingsScreen.qml")),
             [](const ScreenContext& c) { return new SettingsViewModel(*c.container, c.router); }}};
}

}  // namespace kestrune
