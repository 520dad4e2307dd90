/*
 * Carries a repository's rows from the database through the scoring rules and back into it as one
 * score row per dimension. calculateHealthScores does the full round, while getStoredScores only
 * rebuilds a summary from the saved rows and does not grade anything again. The grading itself
 * lives in the scoring functions; the private steps fetch their input. Scores reflect whatever is
 * stored at the time of the call, so the repository's data has to be written before scoring.
 */
#include "features/scoring/data/scoring_service.h"

#include "features/scoring/data/health_rules.h"
#include "features/scoring/data/score_evidence_json.h"
#include "platform/base/clock.h"

#include <utility>

namespace kestrune {

ScoringService::ScoringService(std::shared_ptr<AppDatabase> database) : database_(std::move(database)) {}

QCoro::Task<RepositoryHealthSummary> ScoringService::calculateHealthScores(QString repositoryId)
{
    // Copied into the coroutine before its first suspension. No member is touched afterwards, so
    // the rest runs even if the service is destroyed meanwhile.
    std::shared_ptr<AppDatabase> database = database_;
    // Taken once, so that every age window and every stored row of this run refers to the same
    // moment.
    const QDateTime now = clock::now();

    Scores scores;
    scores.insert(HealthDimension::activity, co_await _calculateActivityScore(database, repositoryId, now));
    scores.insert(HealthDimension::risk, co_await _calculateRiskScore(database, repositoryId, now));
    scores.insert(HealthDimension::ownership, co_await _calculateOwnershipScore(database, repositoryId, now));
    scores.insert(HealthDimension::structure, co_await _calculateStructureScore(database, repositoryId, now));

    const double overall = _calculateOverallScore(scores);
    // The map is passed by value, so it is still whole here when the next line moves it into the
    // summary. Awaiting first means a caller gets a summary only after its rows are stored.
    co_await _persistScores(database, repositoryId, scores, now);
    co_return RepositoryHealthSummary({.scores = std::move(scores), .overallScore = overall, .calculatedAt = now});
}

QCoro::Task<std::optional<RepositoryHealthSummary>> ScoringService::getStoredScores(QString repositoryId)
{
    std::shared_ptr<AppDatabase> database = database_;
    const std::vector<RepositoryScore> rows = co_await database->getScoresForRepository(repositoryId);
    // Having no rows is reported apart from a score of 0, which is a real result.
    if (rows.empty())
        co_return std::nullopt;

    Scores scores;
    for (const RepositoryScore& row : rows) {
        // A later row of the same dimension replaces the earlier one in its place.
        const HealthDimension dimension = HealthDimension::fromKeyOr(row.dimension, HealthDimension::activity);
        scores.insert(dimension, DimensionScore({
                                     .score = row.score,
                                     .evidence = ScoreEvidenceJson::decode(row.evidence),
                                     .calculatedAt = QDateTime::fromMSecsSinceEpoch(row.calculatedAt),
                                 }));
    }
    // The overall score is not among the stored values. Recomputing it means that changed weights
    // also apply to old rows, and that a missing dimension lowers the result.
    const double overall = _calculateOverallScore(scores);
    // Rows of one complete run share their time. After a run that failed halfway they can differ,
    // and the first row returned decides what is shown.
    co_return RepositoryHealthSummary({
        .scores = std::move(scores),
        .overallScore = overall,
        .calculatedAt = QDateTime::fromMSecsSinceEpoch(rows.front().calculatedAt),
    });
}

// Parameters are taken by value because a coroutine keeps only references to reference arguments,
// which could dangle once it suspends.
QCoro::Task<DimensionScore> ScoringService::_calculateActivityScore(std::shared_ptr<AppDatabase> database,
                                                                    QString repositoryId, QDateTime now)
{
    const std::vector<Commit> commits = co_await database->getCommitsByRepository(repositoryId);
    co_return scoring::scoreActivity(commits, now);
}

QCoro::Task<DimensionScore> ScoringService::_calculateRiskScore(std::shared_ptr<AppDatabase> database,
                                                                QString repositoryId, QDateTime now)
{
    const std::vector<PullRequest> pullRequests = co_await database->getPullRequestsByRepository(repositoryId);
    const std::vector<Branche> branches = co_await database->getBranchesByRepository(repositoryId);
    co_return scoring::scoreRisk(pullRequests, branches, now);
}

QCoro::Task<DimensionScore> ScoringService::_calculateOwnershipScore(std::shared_ptr<AppDatabase> database,
                                                                     QString repositoryId, QDateTime now)
{
    // The rows go on in the order the query returns them, and the ownership rules rely on the
    // largest contributor being first.
    const std::vector<Contributor> contributors = co_await database->getContributorsByRepository(repositoryId);
    co_return scoring::scoreOwnership(contributors, now);
}

QCoro::Task<DimensionScore> ScoringService::_calculateStructureScore(std::shared_ptr<AppDatabase> database,
                                                                     QString repositoryId, QDateTime now)
{
    // A missing row is not an error: the empty optional is scored as limited data.
    const std::optional<Repository> repository = co_await database->getRepositoryById(repositoryId);
    co_return scoring::scoreStructure(repository, now);
}

double ScoringService::_calculateOverallScore(const Scores& scores)
{
    return scoring::overallScore(scores);
}

QCoro::Task<> ScoringService::_persistScores(std::shared_ptr<AppDatabase> database, QString repositoryId, Scores scores,
                                             QDateTime now)
{
    // Milliseconds since the epoch, the unit getStoredScores converts back from.
    const qint64 calculatedAt = now.toMSecsSinceEpoch();
    for (const auto& [dimension, score] : scores) {
        // Named first: an aggregate built inside a co_await expression is destroyed twice by g++ 12.
        RepositoryScoresCompanion companion{
            .repositoryId = repositoryId,
            .dimension = dimension.key(),
            .score = score.score(),
            .evidence = std::optional<QString>(ScoreEvidenceJson::encode(score.evidence())),
            .calculatedAt = calculatedAt,
        };
        co_await database->upsertRepositoryScore(std::move(companion));
    }
}

}  // namespace kestrune

namespace kestrune {

// A const at namespace scope has internal linkage by default; the extern declaration in the header
// is what makes this one visible to other sources.
const Provider<std::shared_ptr<ScoringService>> scoringServiceProvider{
    "scoringServiceProvider", [](Ref& ref) { return std::make_shared<ScoringService>(ref.watch(databaseProvider)); }};

}  // namespace kestrune
