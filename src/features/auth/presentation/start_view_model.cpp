/*
 * Merges two provider states, the application's start and an unfinished Disconnect, into the few
 * values the window needs before its first page. No copy of either state is kept: it is read from
 * the container anew on each call, and both subscriptions turn a change into the one shared
 * signal. The constructor subscribes before it begins the start, so that early state changes are
 * heard too.
 */
#include "features/auth/presentation/start_view_model.h"

#include "features/auth/presentation/app_start.h"
#include "features/settings/data/disconnect_controller.h"
#include "platform/async/task.h"
#include "platform/providers/container.h"

namespace kestrune {

StartViewModel::StartViewModel(ProviderContainer& container) : container_(container)
{
    subscription_ = container_.listen(appStartProvider, [this](const AppStartState&) { emit changed(); });
    disconnectSubscription_ =
        container_.listen(disconnectControllerProvider, [this](const DisconnectState&) { emit changed(); });
    async::startDetached(container_.notifier(appStartProvider)->start(), QStringLiteral("Start failed"));
}

bool StartViewModel::ready() const
{
    return container_.read(appStartProvider).phase == AppStartState::Phase::ready;
}

bool StartViewModel::failed() const
{
    return container_.read(appStartProvider).phase == AppStartState::Phase::failed
           || container_.read(disconnectControllerProvider).unfinished;
}

bool StartViewModel::retrying() const
{
    // While the phase is starting, failed() can hold only through an unfinished Disconnect, so an
    // ordinary start with nothing unfinished does not count as a retry.
    return failed()
           && (container_.read(appStartProvider).phase == AppStartState::Phase::starting
               || container_.read(disconnectControllerProvider).running);
}

QString StartViewModel::problemText() const
{
    const AppStartState start = container_.read(appStartProvider);
    // A failed start is named first, in the same order in which retry() picks what to run again.
    if (start.phase == AppStartState::Phase::failed)
        return start.problem;
    return container_.read(disconnectControllerProvider).error.value_or(QString());
}

QString StartViewModel::leftText() const
{
    return container_.read(disconnectControllerProvider).left;
}

void StartViewModel::retry()
{
    if (retrying())
        return;
    if (container_.read(appStartProvider).phase == AppStartState::Phase::failed)
        async::startDetached(container_.notifier(appStartProvider)->retry(), QStringLiteral("Start failed"));
    else if (container_.read(disconnectControllerProvider).unfinished)
        async::startDetached(container_.notifier(disconnectControllerProvider)->retry(),
                             QStringLiteral("Disconnect failed"));
}

}  // namespace kestrune
