#pragma once
// The milestone dialogs over a real container: a database on a temporary file, the keychain in
// memory, GitHub played in process (answers by "<method> <path>", every request recorded with its
// JSON body) or by a loopback server, the planning repository and the workspace's repositories as
// set by the test, and a fixed clock.

#include "core/auth/token_storage.h"
#include "core/database/database_provider.h"
#include "core/network/github_endpoints.h"
#include "features/planning/data/planning_data_repository_provider.h"
#include "features/planning/presentation/planning_providers.h"
#include "features/workspace/data/mapped_stream.h"
#include "features/workspace/presentation/workspace_providers.h"
#include "platform/async/task.h"
#include "platform/providers/container.h"
#include "platform/storage/memory_secure_store.h"
#include "support/fake_github.h"
#include "support/fixed_clock.h"
#include "support/http/fake_http_server.h"
#include "support/milestone_builders.h"
#include "support/temp_documents.h"
#include "support/wait_until.h"
#include "support/workspace_builders.h"

#include <QCoreApplication>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <stdexcept>

namespace kestrune::test {

class DialogTest : public ::testing::Test {
protected:
    using Json = nlohmann::ordered_json;

    // The planning repository has no milestone issue yet: the create dialog looks before it creates.
    DialogTest() { github.answer(QStringLiteral("GET /repos/acme/plan/issues"), Json::array()); }

    // The container is made on first use, so a test can set what it serves first.
    ProviderContainer& container()
    {
        if (!container_) {
            std::vector<ProviderOverride> overrides{
                databaseProvider.overrideWithValue(database),
                secureStoreProvider.overrideWithValue(secureStore),
                planningRepoInfoProvider.overrideWith([this](Ref&) { return repoInfo; }),
                planningRepositoryEntityProvider.overrideWith(
                    [this](Ref&) { return singleValueStream(planningRepository); }),
                workspaceRepositoriesProvider.overrideWith([this](Ref&) {
                    if (repositoriesError) {
                        auto source = StreamSource<QList<RepositoryEntity>>::create();
                        auto stream = source->stream();
                        QTimer::singleShot(0, [source] {
                            source->addError(std::make_exception_ptr(std::runtime_error("disk gone")));
                        });
                        return stream;
                    }
                    return singleValueStream(repositories);
                }),
            };
            if (githubServer)
                overrides.push_back(gitHubEndpointsProvider.overrideWithValue(
                    GitHubEndpoints{githubServer->baseUrl(), githubServer->baseUrl() + "/graphql"}));
            else
                overrides.push_back(githubClientProvider.overrideWithValue(github.client));
            container_ = std::make_unique<ProviderContainer>(std::move(overrides));
        }
        return *container_;
    }

    // A repository of the workspace whose id is its full name.
    static RepositoryEntity repository(const QString& fullName)
    {
        return repositoryWith({
            .id = fullName,
            .name = fullName.section('/', 1),
            .fullName = fullName,
            .url = "https://github.com/" + fullName,
        });
    }

    TempDocuments documents;
    FixedClock clock{localTime(2026, 3, 10, 9, 30)};
    std::shared_ptr<AppDatabase> database = std::make_shared<AppDatabase>();
    std::shared_ptr<SecureStore> secureStore = std::make_shared<MemorySecureStore>();
    FakeGitHub github{GraphQlKeys::asSent};
    // When set before the container is made, GitHub is this loopback server, reached through the
    // application's own client with its token and 401 steps, instead of `github`.
    FakeHttpServer* githubServer = nullptr;
    std::optional<PlanningRepoInfo> repoInfo = PlanningRepoInfo({.owner = "acme", .repo = "plan"});
    std::optional<PlanningRepositoryEntity> planningRepository = planningRepositoryWith();
    QList<RepositoryEntity> repositories{repository("acme/api"), repository("acme/web")};
    bool repositoriesError = false;
    int syncs = 0;
    std::unique_ptr<ProviderContainer> container_;
};

}  // namespace kestrune::test
