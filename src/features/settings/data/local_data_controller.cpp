#include "features/settings/data/local_data_controller.h"

#include "core/auth/token_storage.h"
#include "core/database/database.h"
#include "core/database/database_provider.h"
#include "features/planning/presentation/planning_sync_notifier.h"
#include "features/productboard/data/productboard_client.h"
#include "features/productboard/data/productboard_sync_service.h"
#include "features/settings/data/local_data_record.h"
#include "features/sync/presentation/sync_notifier.h"
#include "features/workspace/presentation/workspace_providers.h"
#include "platform/base/log.h"

#include <QStringList>

namespace kestrune {

namespace {

const QString legacyOwnerKey = QString::fromLatin1(TokenStorage::localDataOwnerKey);

// Whether any of our tables in the file holds a row; a table the file lacks holds none.
QCoro::Task<bool> anyRow(std::shared_ptr<AppDatabase> database)
{
    QString listTables = QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'");
    const std::vector<SqlRow> tables = co_await database->selectRaw(std::move(listTables));
    QStringList present;
    for (const SqlRow& row : tables)
        present << std::get<QString>(row.values().at(0));
    QStringList tests;
    // The names are our own tables', never outside text.
    for (const TableInfo* info : AppDatabase::allTableInfos())
        if (present.contains(info->tableName()))
            tests << QStringLiteral("EXISTS (SELECT 1 FROM \"%1\")").arg(info->tableName());
    if (tests.isEmpty())
        co_return false;
    QString statement = QStringLiteral("SELECT ") + tests.join(QStringLiteral(" OR "));
    const std::vector<SqlRow> rows = co_await database->selectRaw(std::move(statement));
    co_return !rows.empty() && std::get<qint64>(rows.front().values().at(0)) != 0;
}

}  // namespace

bool sameLogin(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

const Provider<WaitForSyncs> waitForSyncsProvider{"waitForSyncsProvider", [](Ref& ref) -> WaitForSyncs {
                                                      ProviderContainer* container = &ref.container();
                                                      return [container]() -> QCoro::Task<> {
                                                          std::shared_ptr<SyncNotifier> workspaceSync =
                                                              container->notifier(syncProvider);
                                                          std::shared_ptr<PlanningSyncNotifier> planningSync =
                                                              container->notifier(planningSyncProvider);
                                                          // One may start while the other's end is awaited: done only
                                                          // when both are idle at once.
                                                          do {
                                                              co_await workspaceSync->idle();
                                                              co_await planningSync->idle();
                                                          } while (!workspaceSync->isIdle() || !planningSync->isIdle());
                                                      };
                                                  }};

QCoro::Task<std::optional<QString>> LocalDataController::_moveKeychainOwner()
{
    auto keep = keepAlive();
    const std::shared_ptr<TokenStorage> tokens = ref().read(tokenStorageProvider);
    const std::optional<QString> legacy = co_await tokens->read(legacyOwnerKey);
    if (legacy) {
        recordOwner(*legacy);
        co_await tokens->deleteKey(legacyOwnerKey);
    }
    co_return legacy;
}

QCoro::Task<LocalDataOwnership> LocalDataController::ownership()
{
    auto keep = keepAlive();
    const std::shared_ptr<AppDatabase> database = ref().read(databaseProvider);
    LocalDataOwnership found;
    found.owner = readLocalDataRecord().owner;
    if (!found.owner)
        found.owner = co_await _moveKeychainOwner();
    found.hasData = co_await anyRow(database);
    co_return found;
}

void LocalDataController::recordOwner(const QString& owner)
{
    LocalDataRecord record = readLocalDataRecord();
    record.owner = owner;
    writeLocalDataRecord(record);
}

QCoro::Task<> LocalDataController::adoptOwner(QString login)
{
    auto keep = keepAlive();
    if (readLocalDataRecord().owner)
        co_return;
    if (!(co_await _moveKeychainOwner()))
        recordOwner(login);
}

QCoro::Task<bool> LocalDataController::hasData()
{
    auto keep = keepAlive();
    co_return co_await anyRow(ref().read(databaseProvider));
}

QCoro::Task<> LocalDataController::clearAll(std::function<void()> removed)
{
    auto keep = keepAlive();
    const WaitForSyncs waitForSyncs = ref().read(waitForSyncsProvider);
    co_await waitForSyncs();
    const std::shared_ptr<ProductboardSyncService> productboard = ref().read(productboardSyncServiceProvider);
    const std::shared_ptr<AppDatabase> database = ref().read(databaseProvider);
    // The keychain cannot list its keys: they are forgotten while the rows still name the
    // workspaces, and a key that stays keeps the rows, so that trying again can still find it.
    co_await productboard->deleteAllTokens(removed);
    // Told before: once the statement runs, the rows may be gone even when it then fails.
    if (removed && co_await anyRow(database))
        removed();
    co_await database->clearAllData();
    // Nothing is left to belong to anyone (a failure to forget where earlier versions kept the
    // owner is only logged: it names no data any more).
    co_await ref().read(tokenStorageProvider)->deleteKey(legacyOwnerKey);
    LocalDataRecord record = readLocalDataRecord();
    record.owner.reset();
    writeLocalDataRecord(record);
    ref().notifier(selectedWorkspaceIdProvider)->set(std::nullopt);
    // Everything made from the database (services, the values screens loaded once such as health
    // and activity, the demo state) is made again from the empty tables; the Productboard client
    // forgets the token it last used.
    ref().invalidate(databaseProvider);
    ref().invalidate(productboardClientProvider);
}

bool LocalDataController::disconnectUnderWay() const
{
    return readLocalDataRecord().disconnecting;
}

void LocalDataController::markDisconnectUnderWay(bool underWay)
{
    LocalDataRecord record = readLocalDataRecord();
    record.disconnecting = underWay;
    writeLocalDataRecord(record);
}

}  // namespace kestrune

namespace kestrune {

const NotifierProvider<LocalDataController> localDataControllerProvider{"localDataControllerProvider"};

}  // namespace kestrune
