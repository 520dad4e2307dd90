#pragma once
// The cockpit's tests: the screen container with a fixed clock, and stored workspaces,
// repositories and GitHub's answers for a repository sync.

#include "core/database/database.h"
#include "support/fixed_clock.h"
#include "support/repository_sync_answers.h"
#include "support/screen/screen_container.h"

#include <gtest/gtest.h>

#include <map>

namespace kestrune::test {

class CockpitFixture : public ::testing::Test {
protected:
    using Json = nlohmann::ordered_json;

    CockpitFixture()
    {
        env.github.setHandler([this](const RecordedRequest& request) {
            const auto it = answers.find(request.path);
            return it != answers.end() ? it->second : FakeResponse::json(404, Json{{"message", "Not Found"}});
        });
    }

    void storeWorkspace(const QString& id, const QString& name, std::optional<qint64> lastSyncedAt = std::nullopt,
                        qint64 createdAt = 1)
    {
        WorkspacesCompanion row{.id = id, .name = name, .createdAt = createdAt, .lastSyncedAt = lastSyncedAt};
        async::waitFor(env.database->insertWorkspace(std::move(row)));
    }

    void storeRepository(const QString& workspaceId, const QString& id, const QString& fullName)
    {
        RepositoriesCompanion row = repositoryRow(workspaceId, id, fullName);
        async::waitFor(env.database->insertRepository(std::move(row)));
    }

    // GitHub's five answers for one repository; `failing` names the path suffix that answers 500.
    void serve(const QString& fullName, const QByteArray& failing = {})
    {
        serveRepositorySync(answers, fullName, failing);
    }

    FixedClock clock{localTime(2026, 3, 2, 9, 30)};
    ScreenContainer env;
    std::map<QByteArray, FakeResponse> answers;
};

}  // namespace kestrune::test
