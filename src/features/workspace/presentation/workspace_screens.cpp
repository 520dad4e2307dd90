/*
 * Supplies the registry entry that pairs the workspace setup page's QML file with a factory
 * building its view model from the context's container and router.
 */
#include "features/workspace/presentation/workspace_screens.h"

#include "features/workspace/presentation/workspace_setup_view_model.h"

namespace kestrune {

QList<ScreenEntry> workspaceScreens()
{
    return {{ScreenId::WorkspaceSetupScreen,
             QUrl(QStringLiteral("qrc:/Kestrune/features/workspace/presentation/WorkspaceSetupScreen.qml")),
             [](const ScreenContext& c) { return new WorkspaceSetupViewModel(*c.container, c.router); }}};
}

}  // namespace kestrune
