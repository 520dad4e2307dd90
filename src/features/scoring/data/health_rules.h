#pragma once
// The rules that turn a repository's stored commits, pull requests, branches, contributors and row
// into the four health dimension scores with their evidence, and the weighted overall score.
// Pure functions of their inputs and of `now`, so the service only has to read and store.

#include "core/database/database.g.h"
#include "features/scoring/domain/health_dimensions.h"

#include <QDateTime>

#include <optional>
#include <vector>

namespace kestrune::scoring {

// From the newest commits, newest first (the database gives at most 100).
DimensionScore scoreActivity(const std::vector<Commit>& commits, const QDateTime& now);

// From all stored pull requests and all branch rows of the repository.
DimensionScore scoreRisk(const std::vector<PullRequest>& pullRequests, const std::vector<Branche>& branches,
                         const QDateTime& now);

// From the contributors, most contributions first.
DimensionScore scoreOwnership(const std::vector<Contributor>& contributors, const QDateTime& now);

// From the repository row, or its absence.
DimensionScore scoreStructure(const std::optional<Repository>& repository, const QDateTime& now);

// How much a dimension counts in the overall score.
double weightOf(HealthDimension dimension);

// Sum of score x weight over the entries present, in map order. Not divided by the weights
// present: a map without a dimension gives a lower overall score.
double overallScore(const OrderedMap<HealthDimension, DimensionScore>& scores);

}  // namespace kestrune::scoring
