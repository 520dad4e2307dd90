#include "features/settings/data/disconnect_controller.h"

#include "core/auth/auth_provider.h"
#include "core/auth/token_storage.h"
#include "core/database/database.h"
#include "core/database/database_provider.h"
#include "core/routing/router_provider.h"
#include "features/demo/presentation/demo_provider.h"
#include "features/workspace/presentation/workspace_providers.h"
#include "platform/async/task.h"
#include "platform/base/log.h"
#include "platform/ui/message_bar.h"

#include <exception>
#include <variant>
#include <vector>

namespace kestrune {

QString productboardTokenKey(const QString& workspaceId)
{
    return QStringLiteral("productboard_api_token_") + workspaceId;
}

QCoro::Task<> forgetProductboardTokens(std::shared_ptr<TokenStorage> storage, QStringList workspaceIds)
{
    // TokenStorage::deleteKey logs a failure and does not raise.
    for (const QString& id : workspaceIds)
        co_await storage->deleteKey(productboardTokenKey(id));
}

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
        const std::shared_ptr<AppDatabase> database = ref().read(databaseProvider);
        // Every workspace that can have a token: those stored, and any a configuration names.
        QStringList workspaceIds;
        const std::vector<SqlRow> rows = co_await database->selectRaw(
            QStringLiteral("SELECT id FROM workspaces UNION SELECT workspace_id FROM productboard_configs"));
        for (const SqlRow& row : rows)
            if (const auto* id = std::get_if<QString>(&row.values().at(0)))
                workspaceIds << *id;
        co_await database->clearAllData();
        co_await forgetProductboardTokens(ref().read(tokenStorageProvider), workspaceIds);
        ref().notifier(selectedWorkspaceIdProvider)->set(std::nullopt);
        // The demo state says whether the demo workspace exists: it does not any more.
        ref().invalidate(demoProvider);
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
