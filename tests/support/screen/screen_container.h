#pragma once
// The container a screen's view model is tested against: the real providers over a database file
// in a temporary data folder, GitHub played by a loopback fake server, an in-memory keychain,
// a URL opener and a clipboard that record, and the application's router followed the way the
// window follows it (rebuilt at once when being signed in changes).

#include "core/auth/auth_provider.h"
#include "core/auth/token_storage.h"
#include "core/database/database.h"
#include "core/database/database_provider.h"
#include "core/network/github_endpoints.h"
#include "core/routing/router_provider.h"
#include "platform/async/task.h"
#include "platform/storage/memory_secure_store.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/message_bar.h"
#include "platform/ui/url_opener.h"
#include "support/http/fake_http_server.h"
#include "support/log_capture.h"
#include "support/screen/fake_clipboard.h"
#include "support/screen/fake_url_opener.h"
#include "support/temp_data_folder.h"
#include "support/wait_until.h"

#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace kestrune::test {

class ScreenContainer {
public:
    // `keychain` replaces the in-memory `store` (a real keychain, for the cases run against one).
    explicit ScreenContainer(std::vector<ProviderOverride> extra = {}, std::shared_ptr<SecureStore> keychain = nullptr)
        : container_(overrides(std::move(extra), std::move(keychain)))
    {
        follow_ = container_.listen(routerProvider, [](const std::shared_ptr<routing::Router>&) {});
    }

    ProviderContainer& container() { return container_; }
    routing::Router& router() { return *container_.read(routerProvider); }
    QString location() { return router().location(); }
    ui::MessageBar& messages() { return *container_.read(ui::messageBarProvider); }

    // Stores a token (and login) as an earlier sign-in left them and waits until the router is the
    // signed-in one.
    void signedInAs(const QString& token, const QString& login = QStringLiteral("octocat"))
    {
        async::waitFor(store->write(QString::fromLatin1(TokenStorage::githubTokenKey), token));
        async::waitFor(store->write(QString::fromLatin1(TokenStorage::githubUserKey), login));
        // The state was read at the start; read it again, as a new start would.
        container_.invalidate(authStateProvider);
        ASSERT_TRUE(until([&] { return location() == QLatin1String("/"); }));
    }
    void signedOut()
    {
        ASSERT_TRUE(until([&] { return container_.read(authStateProvider).hasData(); }));
    }

    // Runs the event loop until `done` holds (see support/wait_until.h).
    static ::testing::AssertionResult until(const std::function<bool()>& done) { return waitUntil(done); }

    qint64 count(const QString& table)
    {
        const auto rows = async::waitFor(database->selectRaw(QStringLiteral("SELECT COUNT(*) FROM ") + table));
        return std::get<qint64>(rows.at(0).values().at(0));
    }
    // The tables of the database file that hold at least one row.
    QStringList tablesWithRows()
    {
        QStringList found;
        const auto tables = async::waitFor(
            database->selectRaw("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'"));
        for (const SqlRow& row : tables) {
            const QString table = std::get<QString>(row.values().at(0));
            if (count(table) > 0)
                found << table;
        }
        return found;
    }

    TempDataFolder dataFolder;
    LogCapture capture;
    FakeHttpServer github;
    std::shared_ptr<MemorySecureStore> store = std::make_shared<MemorySecureStore>();
    std::shared_ptr<FakeUrlOpener> opener = std::make_shared<FakeUrlOpener>();
    std::shared_ptr<FakeClipboard> clipboard = std::make_shared<FakeClipboard>();
    std::shared_ptr<AppDatabase> database = std::make_shared<AppDatabase>();

private:
    std::vector<ProviderOverride> overrides(std::vector<ProviderOverride> extra, std::shared_ptr<SecureStore> keychain)
    {
        std::vector<ProviderOverride> all{
            secureStoreProvider.overrideWithValue(keychain ? keychain : std::shared_ptr<SecureStore>(store)),
            gitHubEndpointsProvider.overrideWithValue(GitHubEndpoints{github.baseUrl(), github.baseUrl() + "/graphql"}),
            databaseProvider.overrideWithValue(database),
            ui::urlOpenerProvider.overrideWithValue(std::shared_ptr<ui::UrlOpener>(opener)),
            ui::clipboardProvider.overrideWithValue(std::shared_ptr<ui::Clipboard>(clipboard)),
        };
        for (auto& o : extra)
            all.push_back(std::move(o));
        return all;
    }

    ProviderContainer container_;
    Subscription follow_;
};

}  // namespace kestrune::test
