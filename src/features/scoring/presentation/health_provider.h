#pragma once
// A repository's stored health scores for the repository screens, one entry per repository id.
// It follows the repository's sync: the workspace sync invalidates a repository's entry after it
// has worked on that repository.

#include "features/scoring/data/scoring_service.h"
#include "features/workspace/presentation/follows_repository_sync.h"
#include "platform/providers/providers.h"

#include <optional>

namespace kestrune {

extern const Family<FutureProvider<std::optional<RepositoryHealthSummary>>> repositoryHealthProvider;

}  // namespace kestrune
