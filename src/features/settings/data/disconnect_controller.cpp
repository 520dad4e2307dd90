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

#include <QStringList>

#include <exception>
#include <utility>

namespace kestrune {

QString disconnectFailureText(std::exception_ptr error)
{
    return QStringLiteral("Could not disconnect. ") + keychainProblemOrErrorText(error);
}

void DisconnectController::publish(bool running, std::optional<QString> error, bool waitingForSyncs)
{
    DisconnectState next = state();
    next.running = running;
    next.waitingForSyncs = waitingForSyncs;
    next.error = std::move(error);
    setState(std::move(next));
}

QCoro::Task<> DisconnectController::_run(bool interrupted)
{
    const std::shared_ptr<LocalDataController> local = ref().notifier(localDataControllerProvider);
    signedOut_ = false;
    // From here on a start that finds the mark finishes what this began.
    local->markDisconnectUnderWay(true);
    // A sync may run for a while: the wait the clearing begins with is said as such.
    if (!ref().notifier(syncProvider)->isIdle() || !ref().notifier(planningSyncProvider)->isIdle()) {
        publish(true, std::nullopt, true);
        const WaitForSyncs waitForSyncs = ref().read(waitForSyncsProvider);
        co_await waitForSyncs();
        publish(true, std::nullopt);
    }
    co_await local->clearAll([this] { removed_ = true; });
    // A sign-in state still being read at start would otherwise be published after the sign-out.
    co_await ref().container().future(authStateProvider);
    // The login on its own first, so that it is known whether the sign-out removed anything.
    co_await ref().read(tokenStorageProvider)->deleteKeyOrFail(QString::fromLatin1(TokenStorage::githubUserKey));
    removed_ = true;
    co_await ref()
        .notifier(authStateProvider)
        ->signOut(interrupted ? SignOutReason::disconnectFinished : SignOutReason::none);
    signedOut_ = true;
    local->markDisconnectUnderWay(false);
}

QCoro::Task<QString> DisconnectController::_left()
{
    QStringList parts;
    bool rows = true;
    try {
        rows = co_await ref().notifier(localDataControllerProvider)->hasData();
    } catch (...) {
        // Not known: said as left.
    }
    if (rows)
        parts << QStringLiteral("what is left of the local data (workspaces, planning set-up, team, workstreams and "
                                "Productboard keys)");
    if (!signedOut_)
        parts << QStringLiteral("the GitHub sign-in");
    if (parts.isEmpty())
        co_return QString();
    co_return QStringLiteral("Still on this computer: ") + parts.join(QStringLiteral(" and ")) + QLatin1Char('.');
}

QCoro::Task<DisconnectController::Attempt> DisconnectController::_attempt(bool interrupted)
{
    // The screen that finishes an unfinished one goes on saying why it stopped meanwhile.
    publish(true, state().unfinished ? state().error : std::nullopt);
    std::exception_ptr failure;
    try {
        co_await _run(interrupted);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) {
        removed_ = false;
        setState(DisconnectState{});
        co_return Attempt{failure};
    }
    log::console(QStringLiteral("Disconnect failed: ") + async::describe(failure));
    bool withdrawn = false;
    if (!interrupted && !removed_) {
        // Nothing is gone: the Disconnect is withdrawn, and no later start carries it out.
        try {
            const std::shared_ptr<LocalDataController> local = ref().notifier(localDataControllerProvider);
            if (local->disconnectUnderWay())
                local->markDisconnectUnderWay(false);
            withdrawn = true;
        } catch (...) {
            log::console(QStringLiteral("Withdrawing the disconnect failed: ")
                         + async::describe(std::current_exception()));
        }
    }
    DisconnectState stopped{
        .running = false, .error = disconnectFailureText(failure), .unfinished = !withdrawn, .left = QString()};
    if (!withdrawn)
        stopped.left = co_await _left();
    setState(std::move(stopped));
    co_return Attempt{failure};
}

QCoro::Task<> DisconnectController::disconnect()
{
    auto keep = keepAlive();
    if (state().running)
        co_return;
    const Attempt attempt = co_await _attempt(false);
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
    const std::optional<QString> shown = state().unfinished ? state().error : std::nullopt;
    publish(true, shown);
    co_await ref().read(tokenStorageProvider)->unlock();
    publish(false, shown);
    co_await disconnect();
}

QCoro::Task<> DisconnectController::finishInterrupted()
{
    auto keep = keepAlive();
    if (!ref().notifier(localDataControllerProvider)->disconnectUnderWay())
        co_return;
    log::console(QStringLiteral("Finishing a disconnect that did not end"));
    const Attempt attempt = co_await _attempt(true);
    if (attempt.failure)
        std::rethrow_exception(attempt.failure);
}

}  // namespace kestrune

namespace kestrune {

const NotifierProvider<DisconnectController> disconnectControllerProvider{"disconnectControllerProvider"};

}  // namespace kestrune
