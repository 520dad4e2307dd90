// The providers declared in health_provider.h.

#include "features/scoring/presentation/health_provider.h"

namespace kestrune {

const Family<FutureProvider<std::optional<RepositoryHealthSummary>>> repositoryHealthProvider{
    "repositoryHealthProvider",
    [](Ref ref, QString repositoryId) -> QCoro::Task<std::optional<RepositoryHealthSummary>> {
        // Watched, not just read: when the scoring service is made again, this entry is too, and
        // the scores are loaded afresh through the new service.
        std::shared_ptr<ScoringService> service = ref.watch(scoringServiceProvider);
        co_return co_await service->getStoredScores(std::move(repositoryId));
    },
    followsRepositorySync};

}  // namespace kestrune
