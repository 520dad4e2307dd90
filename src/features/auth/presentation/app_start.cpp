#include "features/auth/presentation/app_start.h"

#include "core/auth/auth_provider.h"
#include "core/auth/token_storage.h"
#include "features/settings/data/disconnect_controller.h"
#include "features/settings/data/local_data_controller.h"
#include "platform/async/task.h"
#include "platform/base/log.h"

#include <exception>

namespace kestrune {

QCoro::Task<> AppStart::_run()
{
    setState(AppStartState{.phase = AppStartState::Phase::starting, .problem = {}});
    std::exception_ptr failure;
    try {
        co_await ref().notifier(disconnectControllerProvider)->finishInterrupted();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        setState(AppStartState{.phase = AppStartState::Phase::failed, .problem = disconnectFailureText(failure)});
        co_return;
    }
    const AuthState auth = co_await ref().container().future(authStateProvider);
    if (auth.isAuthenticated()) {
        const bool demo = auth.token() == QLatin1String(AuthNotifier::demoToken);
        const std::optional<QString> login =
            demo ? std::optional(QString::fromLatin1(AuthNotifier::demoLogin)) : auth.login();
        if (login) {
            try {
                co_await ref().notifier(localDataControllerProvider)->adoptOwner(*login);
            } catch (...) {
                // The owner then stays unknown, and the next sign-in asks.
                log::console(QStringLiteral("Recording the owner of the local data failed: ")
                             + async::describe(std::current_exception()));
            }
        }
    }
    setState(AppStartState{.phase = AppStartState::Phase::ready, .problem = {}});
}

QCoro::Task<> AppStart::start()
{
    auto keep = keepAlive();
    if (started_)
        co_return;
    started_ = true;
    co_await _run();
}

QCoro::Task<> AppStart::retry()
{
    auto keep = keepAlive();
    if (state().phase != AppStartState::Phase::failed)
        co_return;
    setState(AppStartState{.phase = AppStartState::Phase::starting, .problem = {}});
    co_await ref().read(tokenStorageProvider)->unlock();
    co_await _run();
}

}  // namespace kestrune

namespace kestrune {

const NotifierProvider<AppStart> appStartProvider{"appStartProvider"};

}  // namespace kestrune
