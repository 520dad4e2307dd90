#include "core/network/github_sign_in.h"

#include "core/auth/auth_provider.h"
#include "platform/async/task.h"

#include <utility>

namespace kestrune {

bool isGitHubSignInRequired(const std::exception_ptr& error)
{
    if (!error)
        return false;
    try {
        std::rethrow_exception(error);
    } catch (const GitHubSignInRequired&) {
        return true;
    } catch (...) {
        return false;
    }
}

void leaveDemoToSignIn(ProviderContainer& container)
{
    async::startDetached(container.notifier(authStateProvider)->signOut(),
                         QStringLiteral("Leaving demo mode to sign in failed"));
}

GitHubSignInNotice::GitHubSignInNotice(std::function<void()> signIn, QObject* parent)
    : QObject(parent), signIn_(std::move(signIn))
{
}

bool GitHubSignInNotice::showFor(const std::exception_ptr& error)
{
    const bool refused = isGitHubSignInRequired(error);
    setShown(refused);
    return refused;
}

void GitHubSignInNotice::show()
{
    setShown(true);
}

void GitHubSignInNotice::hide()
{
    setShown(false);
}

void GitHubSignInNotice::signIn()
{
    if (shown_ && signIn_)
        signIn_();
}

void GitHubSignInNotice::setShown(bool shown)
{
    if (shown == shown_)
        return;
    shown_ = shown;
    emit shownChanged();
}

}  // namespace kestrune
