#include "features/planning/presentation/planning_providers.h"

#include <QStringList>

namespace kestrune {

std::optional<PlanningRepositoryEntity> currentPlanningRepository(
    const AsyncValue<std::optional<PlanningRepositoryEntity>>& value)
{
    const std::optional<std::optional<PlanningRepositoryEntity>>& current = value.valueOrPrevious();
    return current ? *current : std::nullopt;
}

AsyncValue<std::optional<MilestoneEntity>> milestoneWithId(const AsyncValue<QList<MilestoneEntity>>& milestones,
                                                          const QString& id)
{
    return milestones.whenData([&id](const QList<MilestoneEntity>& list) -> std::optional<MilestoneEntity> {
        for (const MilestoneEntity& milestone : list) {
            if (milestone.id() == id)
                return milestone;
        }
        return std::nullopt;
    });
}

std::optional<PlanningRepoInfo> ownPlanningRepoInfo(const PlanningRepositoryEntity& repository)
{
    if (!repository.owner() || !repository.name())
        return std::nullopt;
    return PlanningRepoInfo({.owner = *repository.owner(), .repo = *repository.name()});
}

std::optional<PlanningRepoInfo> planningRepoInfoFromRepositories(const PlanningRepositoryEntity& repository,
                                                                 const QList<RepositoryEntity>& repositories)
{
    // planning set-up stores "" when it did not pick a workspace repository
    const std::optional<QString>& repositoryId = repository.repositoryId();
    if (!repositoryId || repositoryId->isEmpty())
        return std::nullopt;
    for (const RepositoryEntity& candidate : repositories) {
        if (candidate.id() != *repositoryId)
            continue;
        const QStringList parts = candidate.fullName().split(QLatin1Char('/'));
        if (parts.size() != 2)
            return std::nullopt;
        return PlanningRepoInfo({.owner = parts[0], .repo = parts[1]});
    }
    return std::nullopt;
}

}  // namespace kestrune
