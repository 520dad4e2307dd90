#pragma once
// The milestone dialogs over a real container: a database on a temporary file, GitHub played in
// process (answers by "<method> <path>", every request recorded with its JSON body), the planning
// repository and the workspace's repositories as set by the test, and a fixed clock.

#include "core/database/database_provider.h"
#include "features/planning/data/planning_data_repository_provider.h"
#include "features/planning/presentation/planning_providers.h"
#include "features/workspace/data/mapped_stream.h"
#include "features/workspace/presentation/workspace_providers.h"
#include "platform/async/task.h"
#include "platform/providers/container.h"
#include "support/fake_github.h"
#include "support/fixed_clock.h"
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
                githubClientProvider.overrideWithValue(github.client),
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
    FakeGitHub github{GraphQlKeys::asSent};
    std::optional<PlanningRepoInfo> repoInfo = PlanningRepoInfo({.owner = "acme", .repo = "plan"});
    std::optional<PlanningRepositoryEntity> planningRepository = planningRepositoryWith();
    QList<RepositoryEntity> repositories{repository("acme/api"), repository("acme/web")};
    bool repositoriesError = false;
    int syncs = 0;
    std::unique_ptr<ProviderContainer> container_;
};

}  // namespace kestrune::test
