#include "features/auth/presentation/onboarding_view_model.h"

#include "platform/async/task.h"
#include "platform/providers/container.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/url_opener.h"

namespace kestrune {

QUrl tokenCreationUrl()
{
    return QUrl(QStringLiteral(
        "https://github.com/settings/tokens/new?description=Kestrune&scopes=repo,read:user,read:project,read:org"));
}

OnboardingViewModel::OnboardingViewModel(ProviderContainer& container, routing::Router* router)
    : container_(container), router_(router)
{
    flow_ = container_.read(signInFlowProvider);
    // A page made while a sign-in fails (the sign-out brings it) shows what was typed.
    token_ = flow_.typedToken;
    subscription_ = container_.listen(signInFlowProvider, [this](const SignInFlowState& state) {
        flow_ = state;
        emit flowChanged();
    });
}

void OnboardingViewModel::setToken(const QString& token)
{
    if (token == token_)
        return;
    token_ = token;
    emit tokenChanged();
}

void OnboardingViewModel::signIn()
{
    if (busy())
        return;
    async::startDetached(container_.notifier(signInFlowProvider)->signIn(token_), QStringLiteral("Sign in failed"));
}

void OnboardingViewModel::tryDemo()
{
    if (busy())
        return;
    async::startDetached(container_.notifier(signInFlowProvider)->tryDemo(), QStringLiteral("Demo start failed"));
}

void OnboardingViewModel::openTokenCreationPage()
{
    const std::shared_ptr<ui::UrlOpener> opener = container_.read(ui::urlOpenerProvider);
    const QUrl url = tokenCreationUrl();
    if (opener->canOpen(url))
        opener->open(url);
}

void OnboardingViewModel::paste()
{
    const QString text = container_.read(ui::clipboardProvider)->text();
    if (!text.isEmpty())
        setToken(text);
}

}  // namespace kestrune
