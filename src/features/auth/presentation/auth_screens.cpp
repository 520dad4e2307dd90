#include "features/auth/presentation/auth_screens.h"

#include "features/auth/presentation/onboarding_view_model.h"

namespace kestrune {

QList<ScreenEntry> authScreens()
{
    return {{ScreenId::OnboardingScreen,
             QUrl(QStringLiteral("qrc:/Kestrune/features/auth/presentation/OnboardingScreen.qml")),
             [](const ScreenContext& c) { return new OnboardingViewModel(*c.container, c.router); }}};
}

}  // namespace kestrune
