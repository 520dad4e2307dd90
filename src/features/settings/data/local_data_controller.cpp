#include "features/settings/data/local_data_controller.h"

#include "core/auth/token_storage.h"
#include "core/database/database.h"
#include "core/database/database_provider.h"
#include "features/planning/presentation/planning_sync_notifier.h"
#include "features/productboard/data/productboard_client.h"
#include "features/productboard/data/productboard_sync_service.h"
#include "features/sync/presentation/sync_notifier.h"
#include "features/workspace/presentation/workspace_providers.h"
#include "platform/base/log.h"

#include <exception>

namespace kestrune {

namespace {

const QString ownerKey = QString::fromLatin1(TokenStorage::localDataOwnerKey);

}  // namespace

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

QCoro::Task<> LocalDataController::clearAll()
{
    auto keep = keepAlive();
    const WaitForSyncs waitForSyncs = ref().read(waitForSyncsProvider);
    co_await waitForSyncs();
    // The keychain cannot list its keys: they are forgotten while the rows still name the
    // workspaces. A key that cannot be removed does not keep the rest from being cleared.
    std::exception_ptr tokensFailure;
    const std::shared_ptr<ProductboardSyncService> productboard = ref().read(productboardSyncServiceProvider);
    const std::shared_ptr<AppDatabase> database = ref().read(databaseProvider);
    const std::shared_ptr<TokenStorage> tokens = ref().read(tokenStorageProvider);
    try {
        co_await productboard->deleteAllTokens();
    } catch (...) {
        tokensFailure = std::current_exception();
    }
    co_await database->clearAllData();
    // Nothing is left to belong to anyone; a failure here is logged, and the next sign-in clears
    // the empty tables once more.
    co_await tokens->deleteKey(ownerKey);
    ref().notifier(selectedWorkspaceIdProvider)->set(std::nullopt);
    // Everything made from the database (services, the values screens loaded once such as health
    // and activity, the demo state) is made again from the empty tables; the Productboard client
    // forgets the token it last used.
    ref().invalidate(databaseProvider);
    ref().invalidate(productboardClientProvider);
    if (tokensFailure)
        std::rethrow_exception(tokensFailure);
}

QCoro::Task<> LocalDataController::claimFor(QString owner)
{
    auto keep = keepAlive();
    const std::shared_ptr<TokenStorage> tokens = ref().read(tokenStorageProvider);
    const std::optional<QString> recorded = co_await tokens->readOrFail(ownerKey);
    if (recorded && recorded->compare(owner, Qt::CaseInsensitive) == 0)
        co_return;
    log::console(QStringLiteral("Local data belongs to another sign-in: clearing it"));
    co_await clearAll();
    co_await tokens->write(ownerKey, owner);
}

}  // namespace kestrune

namespace kestrune {

const NotifierProvider<LocalDataController> localDataControllerProvider{"localDataControllerProvider"};

}  // namespace kestrune
