/*
 * Gives planning tests a real database and a provider container that reads from it, so a test
 * stores rows first and then checks what the providers derive from them. The helpers wait for
 * their write to finish, so the next line can rely on the row. Workspaces and repositories go
 * straight into the database, milestones and snapshots through the planning repository, and both
 * paths share one database object. Selecting a workspace sets where the chain starts, and waiting
 * for a provider's future comes before plain reads of what depends on it.
 */
#pragma once
// A provider container over a database on a temporary file, with a fixed clock and helpers that
// store workspaces, repositories, planning repositories, milestones and velocity snapshots.

#include "core/database/database_provider.h"
#include "features/planning/data/planning_data_repository_provider.h"
#include "features/workspace/presentation/workspace_providers.h"
#include "platform/async/task.h"
#include "platform/providers/providers.h"
#include "support/fixed_clock.h"
#include "support/log_capture.h"
#include "support/temp_data_folder.h"
#include "support/velocity_builders.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace kestrune::test {

class PlanningContainerTest : public ::testing::Test {
protected:
    // Overrides beyond the database, for a test's own container.
    std::unique_ptr<ProviderContainer> makeContainer(std::vector<ProviderOverride> overrides = {})
    {
        // The shared database is added here, so a container made by a test sees the same stored
        // rows as the fixture's own.
        overrides.push_back(databaseProvider.overrideWithValue(database));
        return std::make_unique<ProviderContainer>(std::move(overrides));
    }

    void select(const std::optional<QString>& workspaceId)
    {
        // Acts on the fixture's own container, not on one a test made for itself; std::nullopt
        // clears the selection.
        container->notifier(selectedWorkspaceIdProvider)->set(workspaceId);
    }

    void storeWorkspace(const QString& id)
    {
        WorkspacesCompanion row{.id = id, .name = "Workspace " + id, .createdAt = clock.now().toMSecsSinceEpoch()};
        async::waitFor(database->insertWorkspace(std::move(row)));
    }

    void storeRepository(const QString& id, const QString& workspaceId, const QString& fullName)
    {
        // The name is the part after the last slash: "octo/planning" gives "planning". The GitHub
        // id is 1 for every row stored here, so a test that needs distinct ids must build its own
        // rows.
        RepositoriesCompanion row{.id = id,
                                  .workspaceId = workspaceId,
                                  .githubId = 1,
                                  .name = fullName.section('/', -1),
                                  .fullName = fullName,
                                  .url = "https://github.com/" + fullName,
                                  .defaultBranch = "main",
                                  .syncStatus = "synced"};
        async::waitFor(database->insertRepository(std::move(row)));
    }

    // A planning repository row as planning set-up may leave it: owner, name and full name may be
    // missing; the repository id names a workspace repository, or is "" for none.
    void storePlanningRepository(const QString& id, const QString& workspaceId, std::optional<QString> owner,
                                 std::optional<QString> name, std::optional<QString> fullName,
                                 std::optional<QString> projectId = std::nullopt, QString repositoryId = "")
    {
        PlanningRepositoriesCompanion row{.id = id,
                                          .workspaceId = workspaceId,
                                          .owner = std::move(owner),
                                          .name = std::move(name),
                                          .fullName = std::move(fullName),
                                          .projectId = std::move(projectId),
                                          .repositoryId = std::optional<QString>(std::move(repositoryId))};
        async::waitFor(database->insertPlanningRepository(std::move(row)));
    }

    void storeMilestone(const QString& id, const QString& planningRepoId, const QString& title, MilestoneState state,
                        std::optional<QDateTime> commitDate)
    {
        // The issue number is 1 for every milestone; description, start date, target date and
        // owner stay unset.
        async::waitFor(planning->upsertMilestone(id, planningRepoId, 1, title, std::nullopt, std::nullopt,
                                                 std::move(commitDate), std::nullopt, std::nullopt, state, {}));
    }

    void storeSnapshot(const QString& id, const QString& planningRepoId, double velocity, const QDateTime& start)
    {
        // The sprint lasts 14 * 86,400 = 1,209,600 seconds, so one starting on April 1 ends on
        // April 15.
        async::waitFor(planning->upsertVelocitySnapshot(velocitySnapshotWith({
            .id = id,
            .planningRepoId = planningRepoId,
            .iterationId = "it-" + id,
            .iterationName = "Sprint " + id,
            .startDate = start,
            .endDate = start.addSecs(14 * 86'400),
            .plannedPoints = 20,
            .velocity = velocity,
        })));
    }

    // The settled value of an asynchronous provider, rethrowing its error.
    template <typename P>
    auto settled(const P& provider)
    {
        return async::waitFor(container->future(provider));
    }

    // The order of these members matters. They are built from top to bottom and destroyed in
    // reverse: the folder is there before the database and outlives it, and the container, whose
    // initializer uses the database, comes last and goes first.
    TempDataFolder dataFolder;
    FixedClock clock{localTime(2024, 5, 6, 9, 30)};
    LogCapture capture;
    std::shared_ptr<AppDatabase> database = std::make_shared<AppDatabase>();
    std::shared_ptr<PlanningDataRepository> planning = std::make_shared<PlanningDataRepository>(database);
    std::unique_ptr<ProviderContainer> container = makeContainer();
};

}  // namespace kestrune::test
