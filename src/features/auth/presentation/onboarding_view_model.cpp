#include "features/auth/presentation/onboarding_view_model.h"

#include "core/auth/auth_provider.h"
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
    const auto reasonOf = [](const AsyncValue<AuthState>& state) {
        const auto& held = state.valueOrPrevious();
        return held ? held->signOutReason() : SignOutReason(SignOutReason::none);
    };
    const AsyncValue<AuthState> auth = container_.read(authStateProvider);
    signOutReason_ = reasonOf(auth);
    retrying_ = auth.isLoading() && auth.hasValue();
    authSubscription_ = container_.listen(authStateProvider, [this, reasonOf](const AsyncValue<AuthState>& state) {
        signOutReason_ = reasonOf(state);
        // Read again with a value kept: "Try again" (or a sign-in) runs.
        retrying_ = state.isLoading() && state.hasValue();
        emit flowChanged();
    });
}

QString OnboardingViewModel::errorText() const
{
    if (flow_.error)
        return *flow_.error;
    // A new attempt replaces the old reason.
    if (flow_.busy)
        return QString();
    if (signOutReason_ == SignOutReason::tokenRejected)
        return signedOutText(SignOutReason::tokenRejected);
    return QString();
}

QString OnboardingViewModel::keychainNotice() const
{
    switch (signOutReason_) {
    case SignOutReason::keychainLocked:
        return QStringLiteral("Your keyring is locked, so Kestrune cannot tell whether you are signed in. Unlock it, "
                              "then try again. Nothing was signed out or cleared.");
    case SignOutReason::keychainUnavailable:
        return QStringLiteral("The keyring could not be reached, so Kestrune cannot tell whether you are signed in. "
                              "Make sure it is running, then try again. Nothing was signed out or cleared.");
    case SignOutReason::none:
    case SignOutReason::tokenRejected:
    case SignOutReason::disconnectFinished: break;
    }
    return QString();
}

QString OnboardingViewModel::disconnectNotice() const
{
    if (signOutReason_ != SignOutReason::disconnectFinished)
        return QString();
    return QStringLiteral("A Disconnect that did not end when Kestrune last ran has now been finished: the local "
                          "data and the GitHub sign-in were removed from this computer.");
}

void OnboardingViewModel::retryKeychain()
{
    if (busy())
        return;
    retrying_ = true;
    emit flowChanged();
    async::startDetached(container_.notifier(authStateProvider)->retryRestore(),
                         QStringLiteral("Reading the sign-in again failed"));
}

void OnboardingViewModel::answerClear()
{
    container_.notifier(signInFlowProvider)->answer(LocalDataAnswer::clear);
}

void OnboardingViewModel::answerKeep()
{
    container_.notifier(signInFlowProvider)->answer(LocalDataAnswer::keep);
}

void OnboardingViewModel::answerCancel()
{
    container_.notifier(signInFlowProvider)->answer(LocalDataAnswer::cancel);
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
