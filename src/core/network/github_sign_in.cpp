/*
 * Recognises the demo marker in the sign-in state, stops requests made under it and tracks whether
 * a refusal notice is visible. onRequest asks isDemoSignIn about the current state and throws
 * GitHubSignInRequired; a screen hands a caught error to showFor, which recognises it through
 * isGitHubSignInRequired and sets the flag. signIn then runs the callback given at construction.
 */
#include "core/network/github_sign_in.h"

#include "core/auth/auth_provider.h"
#include "platform/async/task.h"
#include "platform/base/log.h"

#include <QUrl>

#include <utility>

namespace kestrune {

bool isGitHubSignInRequired(const std::exception_ptr& error)
{
    // Rethrowing a null exception_ptr is undefined behaviour, so "no error" is answered first.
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

bool isDemoSignIn(const AsyncValue<AuthState>& state)
{
    const auto& held = state.valueOrPrevious();
    return held && held->token() == QLatin1String(AuthNotifier::demoToken);
}

DemoRequestRefusal::DemoRequestRefusal(Ref ref, QString service) : ref_(std::move(ref)), service_(std::move(service)) {}

QCoro::Task<HttpStep> DemoRequestRefusal::onRequest(HttpRequest& request)
{
    // Read anew for every request, as the GitHub client does.
    if (isDemoSignIn(ref_.read(authStateProvider))) {
        // The console line keeps the path but drops user info and query, where credentials can
        // sit.
        log::console(QStringLiteral("[%1] Not sent in demo mode: ").arg(service_) + request.method + QLatin1Char(' ')
                     + QUrl(request.url()).toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery));
        // Thrown inside a coroutine, so it reaches whoever awaits the task.
        throw GitHubSignInRequired();
    }
    co_return HttpStep::next();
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
    // Two refusals in a row emit shownChanged once.
    if (shown == shown_)
        return;
    shown_ = shown;
    emit shownChanged();
}

}  // namespace kestrune
