#pragma once
// Scores a repository's health on the four dimensions from what the repository sync stored for it,
// keeps the scores with their evidence in repository_scores, and reads them back. Local database
// only; never calls GitHub.

#include "core/database/database.h"
#include "core/database/database_provider.h"
#include "features/scoring/domain/health_dimensions.h"
#include "platform/providers/providers.h"

#include <QCoroTask>
#include <QDateTime>
#include <QString>

#include <memory>
#include <optional>

namespace kestrune {

class ScoringService {
public:
    explicit ScoringService(std::shared_ptr<AppDatabase> database);

    // Computes activity, risk, ownership and structure (in that order, one after another) at one
    // instant, stores one row per dimension and returns the summary. A failing database call fails
    // the whole call; rows of dimensions already stored stay.
    QCoro::Task<RepositoryHealthSummary> calculateHealthScores(QString repositoryId);

    // The stored scores, or nothing when the repository was never scored.
    QCoro::Task<std::optional<RepositoryHealthSummary>> getStoredScores(QString repositoryId);

private:
    using Scores = OrderedMap<HealthDimension, DimensionScore>;

    // Each step holds its own reference to the database, so a step that is still running keeps
    // working after the service itself has gone.
    static QCoro::Task<DimensionScore> _calculateActivityScore(std::shared_ptr<AppDatabase> database,
                                                               QString repositoryId, QDateTime now);
    static QCoro::Task<DimensionScore> _calculateRiskScore(std::shared_ptr<AppDatabase> database, QString repositoryId,
                                                           QDateTime now);
    static QCoro::Task<DimensionScore> _calculateOwnershipScore(std::shared_ptr<AppDatabase> database,
                                                                QString repositoryId, QDateTime now);
    static QCoro::Task<DimensionScore> _calculateStructureScore(std::shared_ptr<AppDatabase> database,
                                                                QString repositoryId, QDateTime now);
    static double _calculateOverallScore(const Scores& scores);
    static QCoro::Task<> _persistScores(std::shared_ptr<AppDatabase> database, QString repositoryId, Scores scores,
                                        QDateTime now);

    std::shared_ptr<AppDatabase> database_;
};

// The one ScoringService, over the database object.
extern const Provider<std::shared_ptr<ScoringService>> scoringServiceProvider;

}  // namespace kestrune
