#pragma once
// The application started once more over the data folder and the keychain an earlier run left
// (a ScreenContainer whose process ended, perhaps in the middle of something): a new container
// with a new database object on the same file and a keychain holding what the old one held. It
// runs the start the window runs (AppStart) before it follows the router.

#include "core/auth/auth_provider.h"
#include "core/auth/token_storage.h"
#include "core/database/database.h"
#include "core/database/database_provider.h"
#include "core/network/github_endpoints.h"
#include "core/routing/router_provider.h"
#include "features/auth/presentation/app_start.h"
#include "platform/async/task.h"
#include "platform/storage/memory_secure_store.h"
#include "support/screen/screen_container.h"

#include <memory>

namespace kestrune::test {

class NextStart {
public:
    // Over `earlier`'s data folder, GitHub and the keychain entries it holds now.
    explicit NextStart(ScreenContainer& earlier)
        : container_({
            secureStoreProvider.overrideWithValue(std::shared_ptr<SecureStore>(store)),
            gitHubEndpointsProvider.overrideWithValue(
                GitHubEndpoints{earlier.github.baseUrl(), earlier.github.baseUrl() + "/graphql"}),
            databaseProvider.overrideWithValue(database),
        })
    {
        const auto entries = earlier.store->entries();
        for (auto it = entries.cbegin(); it != entries.cend(); ++it)
            async::waitFor(store->write(it.key(), it.value()));
    }

    ProviderContainer& container() { return container_; }
    // Runs the start to its end (ready or failed).
    AppStartState start()
    {
        async::waitFor(container_.notifier(appStartProvider)->start());
        return container_.read(appStartProvider);
    }
    // Where the window would show the user once the start is ready.
    QString location() { return container_.read(routerProvider)->location(); }
    QStringList tablesWithRows()
    {
        QStringList found;
        for (const TableInfo* info : AppDatabase::allTableInfos()) {
            const auto rows = async::waitFor(database->selectRaw("SELECT COUNT(*) FROM " + info->tableName()));
            if (std::get<qint64>(rows.at(0).values().at(0)) > 0)
                found << info->tableName();
        }
        return found;
    }

    std::shared_ptr<MemorySecureStore> store = std::make_shared<MemorySecureStore>();
    std::shared_ptr<AppDatabase> database = std::make_shared<AppDatabase>();

private:
    ProviderContainer container_;
};

}  // namespace kestrune::test
