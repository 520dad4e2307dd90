#include "features/auth/presentation/start_view_model.h"

#include "features/auth/presentation/app_start.h"
#include "platform/async/task.h"
#include "platform/providers/container.h"

namespace kestrune {

StartViewModel::StartViewModel(ProviderContainer& container) : container_(container)
{
    subscription_ = container_.listen(appStartProvider, [this](const AppStartState&) { emit changed(); });
    async::startDetached(container_.notifier(appStartProvider)->start(), QStringLiteral("Start failed"));
}

bool StartViewModel::ready() const
{
    return container_.read(appStartProvider).phase == AppStartState::Phase::ready;
}

bool StartViewModel::failed() const
{
    return container_.read(appStartProvider).phase == AppStartState::Phase::failed;
}

QString StartViewModel::problemText() const
{
    return container_.read(appStartProvider).problem;
}

void StartViewModel::retry()
{
    async::startDetached(container_.notifier(appStartProvider)->retry(), QStringLiteral("Start failed"));
}

}  // namespace kestrune
