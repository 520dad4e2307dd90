#include "features/settings/data/disconnect_controller.h"

#include "core/auth/auth_provider.h"
#include "core/auth/keychain_problem.h"
#include "core/auth/token_storage.h"
#include "core/routing/router_provider.h"
#include "features/planning/presentation/planning_sync_notifier.h"
#include "features/settings/data/local_data_controller.h"
#include "features/sync/presentation/sync_notifier.h"
#include "platform/async/task.h"
#include "platform/base/log.h"

#include <exception>
#include <utility>

namespace kestrune {

QString disconnectFailureText(std::exception_ptr error)
{
    return QStringLiteral("Could not disconnect. ") + keychainProblemOrErrorText(error);
}

void DisconnectController::publish(bool running, std::optional<QString> error, bool waitingForSyncs)
{
    setState(DisconnectState{.running = running, .waitingForSyncs = waitingForSyncs, .error = std::move(error)});
}

QCoro::Task<> DisconnectController::_run()
{
    const std::shared_ptr<LocalDataController> local = ref().notifier(localDataControllerProvider);
    // From here on a start that finds the mark finishes what this began.
    local->markDisconnectUnderWay(true);
    // A sync may run for a while: the wait the clearing begins with is said as such.
    if (!ref().notifier(syncProvider)->isIdle() || !ref().notifier(planningSyncProvider)->isIdle()) {
        publish(true, std::nullopt, true);
        const WaitForSyncs waitForSyncs = ref().read(waitForSyncsProvider);
        co_await waitForSyncs();
        publish(true, std::nullopt);
    }
    co_await local->clearAll();
    // A sign-in state still being read at start would otherwise be published after the sign-out.
    co_await ref().container().future(authStateProvider);
    co_await ref().notifier(authStateProvider)->signOut();
    local->markDisconnectUnderWay(false);
}

QCoro::Task<DisconnectController::Attempt> DisconnectController::_attempt()
{
    publish(true, std::nullopt);
    std::exception_ptr failure;
    try {
        co_await _run();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        log::console(QStringLiteral("Disconnect failed: ") + async::describe(failure));
        publish(false, disconnectFailureText(failure));
    } else {
        publish(false, std::nullopt);
    }
    co_return Attempt{failure};
}

QCoro::Task<> DisconnectController::disconnect()
{
    auto keep = keepAlive();
    if (state().running)
        co_return;
    const Attempt attempt = co_await _attempt();
    if (attempt.failure)
        co_return;
    try {
        if (const std::shared_ptr<routing::Router> router = ref().read(routerProvider))
            router->go(QStringLiteral("/onboarding"));
    } catch (...) {
        // The container is gone: nothing is shown any more.
    }
}

QCoro::Task<> DisconnectController::retry()
{
    auto keep = keepAlive();
    if (state().running)
        co_return;
    publish(true, std::nullopt);
    co_await ref().read(tokenStorageProvider)->unlock();
    publish(false, std::nullopt);
    co_await disconnect();
}

QCoro::Task<> DisconnectController::finishInterrupted()
{
    auto keep = keepAlive();
    if (!ref().notifier(localDataControllerProvider)->disconnectUnderWay())
        co_return;
    log::console(QStringLiteral("Finishing a disconnect that did not end"));
    const Attempt attempt = co_await _attempt();
    if (attempt.failure)
        std::rethrow_exception(attempt.failure);
}

}  // namespace kestrune

namespace kestrune {

const NotifierProvider<DisconnectController> disconnectControllerProvider{"disconnectControllerProvider"};

}  // namespace kestrune
