#include "features/settings/data/disconnect_controller.h"

#include "core/auth/auth_provider.h"
#include "core/database/database.h"
#include "core/database/database_provider.h"
#include "core/routing/router_provider.h"
#include "features/demo/presentation/demo_provider.h"
#include "features/planning/presentation/planning_sync_notifier.h"
#include "features/productboard/data/productboard_sync_service.h"
#include "features/sync/presentation/sync_notifier.h"
#include "features/workspace/presentation/workspace_providers.h"
#include "platform/async/task.h"
#include "platform/base/log.h"
#include "platform/ui/message_bar.h"

#include <exception>
#include <variant>
#include <vector>

namespace kestrune {

const Provider<WaitForSyncs> waitForSyncsProvider{
    "waitForSyncsProvider", [](Ref& ref) -> WaitForSyncs {
        ProviderContainer* container = &ref.container();
        return [container]() -> QCoro::Task<> {
            std::shared_ptr<SyncNotifier> workspaceSync = container->notifier(syncProvider);
            std::shared_ptr<PlanningSyncNotifier> planningSync = container->notifier(planningSyncProvider);
            // One may start while the other's end is awaited: done only when both are idle at once.
            do {
                co_await workspaceSync->idle();
                co_await planningSync->idle();
            } while (!workspaceSync->isIdle() || !planningSync->isIdle());
        };
    }};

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
        const WaitForSyncs waitForSyncs = ref().read(waitForSyncsProvider);
        co_await waitForSyncs();
        // The keychain cannot list its keys: they are forgotten while the rows still name the
        // workspaces. A key that cannot be removed does not keep the rest from being cleared.
        std::exception_ptr tokensFailure;
        const std::shared_ptr<ProductboardSyncService> productboard = ref().read(productboardSyncServiceProvider);
        const std::shared_ptr<AppDatabase> database = ref().read(databaseProvider);
        try {
            co_await productboard->deleteAllTokens();
        } catch (...) {
            tokensFailure = std::current_exception();
        }
        co_await database->clearAllData();
        ref().notifier(selectedWorkspaceIdProvider)->set(std::nullopt);
        // The demo state says whether the demo workspace exists: it does not any more.
        ref().invalidate(demoProvider);
        if (tokensFailure)
            std::rethrow_exception(tokensFailure);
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
