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
#include <QStringList>

#include <optional>
#include <vector>

namespace kestrune {

class DemoDataGenerator {
public:
    // Seeds the random source with 42 and takes now. The database must outlive the generator.
    explicit DemoDataGenerator(AppDatabase& database);
    DemoDataGenerator(const DemoDataGenerator&) = delete;
    DemoDataGenerator& operator=(const DemoDataGenerator&) = delete;

    // Runs every step in order and writes all of it in one transaction. Fails with the first error;
    // then nothing of the run is stored and an earlier run's rows stay as they were.
    QCoro::Task<> generateAll();

    // True when the demo workspace is stored.
    static QCoro::Task<bool> hasDemoData(AppDatabase& database);

private:
    // The parse warnings of a milestone seed as stored: a compact JSON array of objects with the
    // keys "severity" (always "info") and "message"; nothing for a seed without warnings.
    static std::optional<QString> _encodeParseWarnings(const QList<QString>& warnings);

    // Gathers every step's writes, then runs them in one transaction; the steps' console lines
    // are written once it has landed.
    QCoro::Task<> runSteps();

    // Each step adds its statements to the run's writes.
    void _clearDemoData();
    void _generateWorkspace();
    void _generateRepositories();
    void _generateTeamMembers();
    void _generatePlanningRepo();
    void _generateMilestones();
    void _generateIssueReferences();
    // Writes one reference per issue line of `text` and gives their number. `position` is the
    // milestone's running position counter.
    qint64 _parseAndCreateIssues(const QString& text, const QString& milestoneId, const QString& section,
                                 const QString& milestoneState, qint64& position);
    void _generateVelocitySnapshots();
    void _generateCapacitySnapshots();
    void _generateIssueActivities();
    void _generateSlippageRisks();
    void _generatePlanningConfig();

    // now plus (or minus, for a negative count) that many times 24 hours, as stored.
    qint64 msecsDaysFromNow(qint64 days) const;

    // A reference as the run writes it, for the activities drawn after it.
    struct GeneratedReference {
        QString id;
        std::optional<qint64> storyPoints;
        QString state;
    };

    AppDatabase& database_;
    DemoRandom random_;
    QDateTime now_;
    WriteBatch writes_;
    QStringList report_;
    std::vector<GeneratedReference> references_;
};

}  // namespace kestrune
