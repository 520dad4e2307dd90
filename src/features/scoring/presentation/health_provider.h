#pragma once
// A repository's stored health scores for the repository screens, one entry per repository id.
// It follows the repository's sync: the workspace sync invalidates a repository's entry after it
// has worked on that repository.

#include "features/scoring/data/scoring_service.h"
#include "features/sync/presentation/follows_repository_sync.h"
#include "platform/providers/providers.h"

#include <optional>

namespace kestrune {

inline const Family<FutureProvider<std::optional<RepositoryHealthSummary>>> repositoryHealthProvider{
    "repositoryHealthProvider",
    [](Ref ref, QString repositoryId) -> QCoro::Task<std::optional<RepositoryHealthSummary>> {
        std::shared_ptr<ScoringService> service = ref.watch(scoringServiceProvider);
        co_return co_await service->getStoredScores(std::move(repositoryId));
    },
    followsRepositorySync};

}  // namespace kestrune
