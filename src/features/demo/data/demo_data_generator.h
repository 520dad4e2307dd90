#pragma once
// Fills the local database with the demo workspace "RaviRidaz": repositories with workstreams, a
// team with availability, a planning repository with six milestones and their issue references,
// twelve sprints of velocity and capacity snapshots, issue activities, slippage risks and a
// planning configuration. Every row it writes has an id beginning "demo-", and every run first
// deletes the rows of an earlier one, so two runs leave the same rows; dates follow the moment
// the generator was made, and chance comes from a source seeded with 42, drawn in a fixed order.
//
// A generator is made for one run. Only one run per database goes on at a time: a run started
// while another runs on the same database waits for that one and ends with its outcome, so the
// deletes and inserts of two runs never interleave.

#include "core/database/database.h"
#include "features/demo/data/demo_random.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace kestrune {

class DemoDataGenerator {
public:
    // Seeds the random source with 42 and takes now. The database must outlive the generator.
    explicit DemoDataGenerator(AppDatabase& database);
    DemoDataGenerator(const DemoDataGenerator&) = delete;
    DemoDataGenerator& operator=(const DemoDataGenerator&) = delete;

    // Runs every step in order, each awaited before the next. Fails with the first error of any
    // step; rows written before it stay until the next run clears them.
    QCoro::Task<> generateAll();

    // True when the demo workspace is stored.
    static QCoro::Task<bool> hasDemoData(AppDatabase& database);

private:
    // The parse warnings of a milestone seed as stored: a compact JSON array of objects with the
    // keys "severity" (always "info") and "message"; nothing for a seed without warnings.
    static std::optional<QString> _encodeParseWarnings(const QList<QString>& warnings);

    QCoro::Task<> runSteps();

    QCoro::Task<> _clearDemoData();
    QCoro::Task<> _generateWorkspace();
    QCoro::Task<> _generateRepositories();
    QCoro::Task<> _generateTeamMembers();
    QCoro::Task<> _generatePlanningRepo();
    QCoro::Task<> _generateMilestones();
    QCoro::Task<> _generateIssueReferences();
    // Writes one reference per issue line of `text` and gives their number. `position` is the
    // milestone's running position counter.
    QCoro::Task<qint64> _parseAndCreateIssues(QString text, QString milestoneId, QString section,
                                              QString milestoneState, qint64& position);
    QCoro::Task<> _generateVelocitySnapshots();
    QCoro::Task<> _generateCapacitySnapshots();
    QCoro::Task<> _generateIssueActivities();
    QCoro::Task<> _generateSlippageRisks();
    QCoro::Task<> _generatePlanningConfig();

    // now plus (or minus, for a negative count) that many times 24 hours, as stored.
    qint64 msecsDaysFromNow(qint64 days) const;

    AppDatabase& database_;
    DemoRandom random_;
    QDateTime now_;
};

}  // namespace kestrune
