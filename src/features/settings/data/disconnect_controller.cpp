#include "features/settings/data/disconnect_controller.h"

#include "core/auth/auth_provider.h"
#include "core/routing/router_provider.h"
#include "features/settings/data/local_data_controller.h"
#include "platform/async/task.h"
#include "platform/base/log.h"
#include "platform/ui/message_bar.h"

#include <exception>

namespace kestrune {

QCoro::Task<> DisconnectController::disconnect()
{
    auto keep = keepAlive();
    if (running_)
        co_return;
    running_ = true;
    try {
        co_await ref().notifier(authStateProvider)->signOut();
    } catch (...) {
        log::console(QStringLiteral("Sign out failed: ") + async::describe(std::current_exception()));
    }

    std::exception_ptr failure;
    try {
        co_await ref().notifier(localDataControllerProvider)->clearAll();
    } catch (...) {
        failure = std::current_exception();
    }
    running_ = false;
    try {
        if (failure) {
            const QString text = async::describe(failure);
            log::console(QStringLiteral("Clearing local data failed: ") + text);
            ref().read(ui::messageBarProvider)->show(QStringLiteral("Failed to clear local data: ") + text);
        }
        if (const std::shared_ptr<routing::Router> router = ref().read(routerProvider))
            router->go(QStringLiteral("/onboarding"));
    } catch (...) {
        // The container is gone: nothing is shown any more.
    }
}

}  // namespace kestrune

namespace kestrune {

const NotifierProvider<DisconnectController> disconnectControllerProvider{"disconnectControllerProvider"};

}  // namespace kestrune
