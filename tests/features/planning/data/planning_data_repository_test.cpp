// The planning data repository against a database on a temporary file: what its writes store,
// how rows read back (fallbacks included), the replacements, the delete, the orders, the baseline
// capture and the planning-repository reads.
#include "features/planning/data/planning_data_repository.h"
#include "features/planning/data/planning_data_repository_provider.h"

#include "core/database/errors.h"
#include "platform/async/task.h"
#include "support/failure_of.h"
#include "support/fixed_clock.h"
#include "support/milestone_builders.h"
#include "support/stored_values.h"
#include "support/temp_data_folder.h"
#include "support/velocity_builders.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <stdexcept>

using namespace kestrune;
using kestrune::test::localTime;
using kestrune::test::waitUntil;

namespace {

ParseWarning parseWarning(ParseWarningSeverity severity, const QString& message, std::optional<qint64> line,
                          std::optional<QString> context)
{
    return ParseWarning({.severity = severity, .message = message, .lineNumber = line, .context = context});
}

// The milestone id "elsewhere" is a marker: a write under a given milestone must replace it, and
// the tests compare against copies with the right id. A title is set when there is a state, and
// even numbers are blocked, so number 2 with a state is titled "Issue 2" and blocked.
IssueReferenceEntity reference(const QString& id, IssueReferenceSection section, qint64 number,
                               std::optional<IssueState> state, std::optional<qint64> points)
{
    return test::issueReferenceWith({
        .id = id,
        .milestoneId = QStringLiteral("elsewhere"),
        .section = section,
        .issueNumber = number,
        .state = state,
        .title = state ? std::optional<QString>(QStringLiteral("Issue %1").arg(number)) : std::nullopt,
        .storyPoints = points,
        .isBlocked = number % 2 == 0,
    });
}

// As with references, the milestone id is one that the write has to replace. The detection time
// carries 250 milliseconds, so a store that rounded to whole seconds would fail the comparisons.
SlippageRiskEntity risk(const QString& id, SlippageRiskSeverity severity, QList<Evidence> evidence = {})
{
    return test::slippageRiskWith({
        .id = id,
        .milestoneId = QStringLiteral("elsewhere"),
        .riskType = SlippageRiskType::scopeCreep,
        .severity = severity,
        .title = QStringLiteral("Risk ") + id,
        .evidence = std::move(evidence),
        .detectedAt = localTime(2024, 3, 1, 9, 30, 0, 250),
    });
}

// Gives each test its own data folder, stopped clock, database and repository with predictable
// ids. The helpers go two ways: reading an entity back tests the mapping from rows, while reading
// one column as text shows exactly what was written, before any fallback hides it.
class PlanningDataRepositoryTest : public ::testing::Test {
protected:
    // One column of one row, as text (integers in decimal); absent for NULL.
    std::optional<QString> stored(const QString& sql, const QString& id)
    {
        return test::storedText(*database, sql, id);
    }

    qint64 count(const QString& table) { return test::rowCount(*database, table); }

    // A milestone of planning repository "p1" with the always-written values and nothing else.
    QString upsert(std::optional<QString> id, std::optional<QDateTime> commitDate = std::nullopt,
                   std::optional<QString> description = std::nullopt, QList<ParseWarning> warnings = {},
                   std::optional<qint64> initialCount = std::nullopt,
                   std::optional<qint64> initialPoints = std::nullopt,
                   std::optional<QDateTime> capturedAt = std::nullopt)
    {
        // The arguments are positional, and several neighbours are optional, so a shifted argument
        // could still compile. Issue number 7, the title, the owner and the state are the same for
        // each milestone made here; target-specific values are left absent.
        return async::waitFor(repository.upsertMilestone(std::move(id), "p1", 7, "Release", std::move(description),
                                                         std::nullopt, std::move(commitDate), std::nullopt, "alice",
                                                         MilestoneState::active, std::move(warnings), initialCount,
                                                         initialPoints, std::move(capturedAt)));
    }

    MilestoneEntity read(const QString& id)
    {
        const std::optional<MilestoneEntity> milestone = async::waitFor(repository.getMilestoneById(id));
        // Throwing turns a missing row into a test failure with a message, where dereferencing the
        // empty optional would be undefined behaviour.
        if (!milestone)
            throw std::runtime_error("no milestone");
        return *milestone;
    }

    // The order of these members matters. They are constructed from top to bottom and destroyed in
    // reverse, so the folder exists before the database is made and outlives it, and the
    // repository goes first of all.
    test::TempDataFolder dataFolder;
    // The time has a millisecond part, so comparing a stored capture time with it also checks that
    // milliseconds survive.
    test::FixedClock clock{localTime(2024, 3, 15, 10, 0, 0, 125)};
    std::shared_ptr<AppDatabase> database = std::make_shared<AppDatabase>();
    int idCounter = 0;
    // Ids are handed out as id-1, id-2 and so on, and the counter moves only when the repository
    // asks for one. Tests can therefore name a generated id in advance, as long as they know which
    // earlier writes came without an id.
    PlanningDataRepository repository{database, [this] { return QString("id-%1").arg(++idCounter); }};
};

}  // namespace

TEST_F(PlanningDataRepositoryTest, MilestoneUpsertWritesTheAlwaysWrittenValuesAndKeepsAnUngivenBaseline)
{
    // No id is given, so the repository takes the first one from the counter and returns it.
    const QString id = upsert(std::nullopt, localTime(2024, 4, 1), "First");
    EXPECT_EQ(id, "id-1");
    MilestoneEntity milestone = read(id);
    EXPECT_EQ(milestone.planningRepoId(), "p1");
    EXPECT_EQ(milestone.issueNumber(), 7);
    EXPECT_EQ(milestone.description(), "First");
    EXPECT_EQ(milestone.commitDate(), localTime(2024, 4, 1));
    // Comparing two QDateTime values compares the instants, so a UTC value would pass the check
    // above. This one makes sure the date comes back in local time, which calendar-day comparisons
    // depend on.
    EXPECT_EQ(milestone.commitDate()->timeSpec(), Qt::LocalTime);
    EXPECT_EQ(milestone.owner(), "alice");
    // A new row without baseline values takes the column defaults.
    EXPECT_EQ(milestone.initialMustCount(), 0);
    EXPECT_EQ(milestone.initialMustPoints(), 0);
    EXPECT_FALSE(milestone.baselineCapturedAt().has_value());
    // An empty warning list is written as an empty JSON array, not as NULL.
    EXPECT_EQ(stored("SELECT parse_warnings FROM milestones WHERE id = ?", id), "[]");
    EXPECT_EQ(stored("SELECT state FROM milestones WHERE id = ?", id), "active");

    const QDateTime capturedAt = localTime(2024, 3, 10, 8, 0, 0, 5);
    // Writing with an existing id updates that row and returns the same id. The three baseline
    // values are given together here, and the capture time has 5 milliseconds to check its
    // precision.
    EXPECT_EQ(upsert(id, localTime(2024, 4, 1), "First", {}, 4, 13, capturedAt), id);
    milestone = read(id);
    EXPECT_EQ(milestone.initialMustCount(), 4);
    EXPECT_EQ(milestone.initialMustPoints(), 13);
    EXPECT_EQ(milestone.baselineCapturedAt(), capturedAt);

    // Without baseline values the stored baseline stays; an absent description clears the stored one.
    upsert(id, std::nullopt);
    milestone = read(id);
    EXPECT_EQ(milestone.initialMustCount(), 4);
    EXPECT_EQ(milestone.initialMustPoints(), 13);
    EXPECT_EQ(milestone.baselineCapturedAt(), capturedAt);
    EXPECT_FALSE(milestone.description().has_value());
    EXPECT_FALSE(milestone.commitDate().has_value());
    // Three upserts with one id leave one row, so the later two were updates.
    EXPECT_EQ(count("milestones"), 1);
}

TEST_F(PlanningDataRepositoryTest, ParseWarningsAreStoredAsExactJsonAndReadBack)
{
    // The list covers each severity, quotes that need escaping, a letter outside ASCII, and both
    // an absent line number and an absent context.
    const QList<ParseWarning> warnings = {
        parseWarning(ParseWarningSeverity::warning,
                     QString::fromUtf8("Invalid owner format: \"Zoë M\" (expected @username)"), 3, std::nullopt),
        parseWarning(ParseWarningSeverity::warning, "Issue reference missing owner: \"- api#4\"", 9,
                     QStringLiteral("Use format: owner/repo#123")),
        parseWarning(ParseWarningSeverity::info, "Owner normalized: added @ prefix to \"x\"", 1, std::nullopt),
        parseWarning(ParseWarningSeverity::error, "Invalid date value: \"x\"", 2, std::nullopt),
        parseWarning(ParseWarningSeverity::warning, "No issues in Must section", std::nullopt, std::nullopt),
    };
    const QString id = upsert("m1", std::nullopt, std::nullopt, warnings);
    // The text is compared character by character, so the key order is part of the format:
    // severity, message, lineNumber, context. Absent values are written as null and keep their
    // key, quotes are escaped, and the non-ASCII letter stays as it is.
    EXPECT_EQ(
        stored("SELECT parse_warnings FROM milestones WHERE id = ?", id),
        QString::fromUtf8(
            R"j([{"severity":"warning","message":"Invalid owner format: \"Zoë M\" (expected @username)","lineNumber":3,"context":null},)j"
            R"j({"severity":"warning","message":"Issue reference missing owner: \"- api#4\"","lineNumber":9,"context":"Use format: owner/repo#123"},)j"
            R"j({"severity":"info","message":"Owner normalized: added @ prefix to \"x\"","lineNumber":1,"context":null},)j"
            R"j({"severity":"error","message":"Invalid date value: \"x\"","lineNumber":2,"context":null},)j"
            R"j({"severity":"warning","message":"No issues in Must section","lineNumber":null,"context":null}])j"));
    EXPECT_EQ(read(id).parseWarnings(), warnings);
}

TEST_F(PlanningDataRepositoryTest, StoredValuesThatNoLongerReadFallBack)
{
    struct WarningsCase {
        std::optional<QString> text;
        QList<ParseWarning> expected;
    };
    // Reading is all or nothing: one element with an unknown severity, a message that is not text,
    // or a bare 3 empties the whole list, even when the first element is valid. A single object
    // outside an array is refused too. Missing lineNumber and context read as absent, and 3.7 is
    // cut to 3.
    const WarningsCase warningCases[] = {
        {std::nullopt, {}},
        {QString(""), {}},
        {QString("[]"), {}},
        {QString("{"), {}},
        {QString(R"({"severity":"info","message":"m"})"), {}},
        {QString(R"([{"severity":"info","message":"m"},{"severity":"fatal","message":"n"}])"), {}},
        {QString(R"([{"severity":"info","message":7}])"), {}},
        {QString(R"([{"severity":"info","message":"m"}, 3])"), {}},
        // The demo data's form, and a line number with a fraction.
        {QString(
             R"([{"severity":"info","message":"Demo"},{"severity":"error","message":"e","lineNumber":3.7,"context":null}])"),
         {parseWarning(ParseWarningSeverity::info, "Demo", std::nullopt, std::nullopt),
          parseWarning(ParseWarningSeverity::error, "e", 3, std::nullopt)}},
    };
    for (const WarningsCase& c : warningCases) {
        // The row goes straight to the database, because the repository's own write takes a typed
        // state and could not store "paused". The same id is reused, so each turn overwrites the
        // previous text.
        MilestonesCompanion row{.id = QString("m1"),
                                .planningRepoId = QString("p1"),
                                .issueNumber = qint64(1),
                                .title = QString("T"),
                                .state = QString("paused"),
                                .parseWarnings = c.text};
        async::waitFor(database->upsertMilestone(std::move(row)));
        const MilestoneEntity milestone = read("m1");
        EXPECT_EQ(milestone.parseWarnings(), c.expected) << c.text.value_or("NULL").toStdString();
        // An unknown state reads as active, so the milestone stays in use instead of making the
        // read fail.
        EXPECT_EQ(milestone.state(), MilestoneState::active);
    }

    const auto referenceRow = [](const char* id, const char* section, std::optional<QString> state) {
        return IssueReferencesCompanion{.id = QString(id),
                                        .milestoneId = QString("m1"),
                                        .section = QString(section),
                                        .repoOwner = QString("acme"),
                                        .repoName = QString("api"),
                                        .issueNumber = qint64(1),
                                        .state = std::move(state)};
    };
    // Each row tests another fallback: the section "optional" reads as must, and the state
    // "merged" reads as open. A missing state is different: it stays absent, meaning unresolved,
    // and must not be turned into open.
    async::waitFor(database->upsertIssueReferences({referenceRow("r1", "optional", std::nullopt),
                                                    referenceRow("r2", "stretch", QString("merged")),
                                                    referenceRow("r3", "must", QString("closed"))}));
    const auto riskRow = [](const char* id, const char* type, const char* severity, std::optional<QString> evidence) {
        return SlippageRisksCompanion{.id = QString(id),
                                      .milestoneId = QString("m1"),
                                      .riskType = QString(type),
                                      .severity = QString(severity),
                                      .title = QString("T"),
                                      .explanation = QString("E"),
                                      .evidence = std::move(evidence),
                                      .detectedAt = qint64(1000)};
    };
    // The type "slowdown" is unknown and reads as pastDue; the severity "critical" is unknown and
    // reads as warning. In s1 an evidence item may leave out details or give null, with the same
    // result, but the item in s2 lacks its value, which empties that risk's evidence.
    async::waitFor(database->upsertSlippageRisks(
        {riskRow("s1", "slowdown", "error",
                 QString(R"([{"label":"Open","value":"3"},{"label":"Due","value":"2d","details":null}])")),
         riskRow("s2", "blocked", "critical", QString(R"([{"label":"Open"}])")),
         riskRow("s3", "noIssues", "info", std::nullopt)}));

    const MilestoneEntity milestone = read("m1");
    ASSERT_EQ(milestone.issueReferences().size(), 3);
    EXPECT_EQ(milestone.issueReferences()[0].section(), IssueReferenceSection::must);
    EXPECT_FALSE(milestone.issueReferences()[0].state().has_value());
    EXPECT_EQ(milestone.issueReferences()[1].section(), IssueReferenceSection::stretch);
    EXPECT_EQ(milestone.issueReferences()[1].state(), IssueState::open);
    EXPECT_EQ(milestone.issueReferences()[2].state(), IssueState::closed);

    // Risks come by the stored severity text: "critical" (read as warning), "error", "info".
    ASSERT_EQ(milestone.slippageRisks().size(), 3);
    // Sorting happens on the stored text, before the fallback is applied: "critical" precedes
    // "error" alphabetically. Sorted by the severity it reads as, "warning", this risk would come
    // after the error.
    const SlippageRiskEntity& unknown = milestone.slippageRisks()[0];
    EXPECT_EQ(unknown.id(), "s2");
    EXPECT_EQ(unknown.severity(), SlippageRiskSeverity::warning);
    EXPECT_EQ(unknown.riskType(), SlippageRiskType::blocked);
    EXPECT_TRUE(unknown.evidence().isEmpty());
    const SlippageRiskEntity& error = milestone.slippageRisks()[1];
    EXPECT_EQ(error.id(), "s1");
    EXPECT_EQ(error.severity(), SlippageRiskSeverity::error);
    EXPECT_EQ(error.riskType(), SlippageRiskType::pastDue);
    EXPECT_EQ(error.evidence(),
              (QList<Evidence>{Evidence({.label = "Open", .value = "3"}), Evidence({.label = "Due", .value = "2d"})}));
    // The stored number is in milliseconds since the epoch, so 1000 is one second after it.
    EXPECT_EQ(error.detectedAt(), QDateTime::fromMSecsSinceEpoch(1000));
    EXPECT_EQ(milestone.slippageRisks()[2].id(), "s3");
    EXPECT_TRUE(milestone.slippageRisks()[2].evidence().isEmpty());
}

TEST_F(PlanningDataRepositoryTest, ReplacingReferencesAndRisksKeepsOnlyTheGivenOnes)
{
    upsert("m1");
    upsert("m2");
    // The reference of the second milestone is there to show that replacing m1's list is limited
    // to m1.
    async::waitFor(repository.upsertIssueReferences(
        "m2", {reference("keep", IssueReferenceSection::must, 9, IssueState::open, 1)}));
    // One reference brings its id and keeps it; the other has an empty id and gets id-1. The
    // milestones were written with ids of their own, so the counter has not moved before this.
    async::waitFor(repository.upsertIssueReferences(
        "m1", {reference("r1", IssueReferenceSection::must, 1, std::nullopt, std::nullopt),
               reference("", IssueReferenceSection::stretch, 2, IssueState::closed, 0)}));
    MilestoneEntity milestone = read("m1");
    // The expected values carry "m1" where the helper put "elsewhere": the milestone named in the
    // call wins over the one inside the entity.
    const QList<IssueReferenceEntity> expected = {
        reference("r1", IssueReferenceSection::must, 1, std::nullopt, std::nullopt).copyWith({.milestoneId = "m1"}),
        reference("id-1", IssueReferenceSection::stretch, 2, IssueState::closed, 0).copyWith({.milestoneId = "m1"}),
    };
    EXPECT_EQ(milestone.issueReferences(), expected);
    // An absent state is stored as NULL. Writing "open" instead would make an unresolved issue
    // look resolved, which the baseline capture depends on telling apart.
    EXPECT_EQ(stored("SELECT state FROM issue_references WHERE id = ?", "r1"), std::nullopt);
    EXPECT_EQ(stored("SELECT section FROM issue_references WHERE id = ?", "id-1"), "stretch");

    const QList<SlippageRiskEntity> risks = {
        risk("k1", SlippageRiskSeverity::warning,
             {Evidence({.label = "Points", .value = "8", .details = QString("of 5 at baseline")}),
              Evidence({.label = "Issues", .value = "3"})}),
        risk("k2", SlippageRiskSeverity::error),
    };
    async::waitFor(repository.upsertSlippageRisks("m1", risks));
    // Items keep their order, and absent details are written as null with the key present, in the
    // same way as the parse warnings.
    EXPECT_EQ(
        stored("SELECT evidence FROM slippage_risks WHERE id = ?", "k1"),
        R"j([{"label":"Points","value":"8","details":"of 5 at baseline"},{"label":"Issues","value":"3","details":null}])j");
    EXPECT_EQ(stored("SELECT evidence FROM slippage_risks WHERE id = ?", "k2"), "[]");
    milestone = read("m1");
    // The risks return in the opposite order to the one given, since they are sorted by severity
    // text and "error" comes before "warning".
    EXPECT_EQ(milestone.slippageRisks(), (QList<SlippageRiskEntity>{risks[1].copyWith({.milestoneId = "m1"}),
                                                                    risks[0].copyWith({.milestoneId = "m1"})}));

    // Empty lists delete them all; the other milestone keeps its own.
    async::waitFor(repository.upsertIssueReferences("m1", {}));
    async::waitFor(repository.upsertSlippageRisks("m1", {}));
    milestone = read("m1");
    EXPECT_TRUE(milestone.issueReferences().isEmpty());
    EXPECT_TRUE(milestone.slippageRisks().isEmpty());
    EXPECT_EQ(read("m2").issueReferences().size(), 1);
}

TEST_F(PlanningDataRepositoryTest, DeletingAMilestoneLeavesItsProductboardLinkAndActivities)
{
    upsert("m1");
    upsert("m2");
    async::waitFor(
        repository.upsertIssueReferences("m1", {reference("r1", IssueReferenceSection::must, 1, std::nullopt, 2)}));
    async::waitFor(
        repository.upsertIssueReferences("m2", {reference("r2", IssueReferenceSection::must, 1, std::nullopt, 2)}));
    async::waitFor(repository.upsertSlippageRisks("m1", {risk("k1", SlippageRiskSeverity::info)}));
    // The link and the activity are the two kinds of row that should survive. The activity hangs
    // on r1, a reference that the delete removes.
    ProductboardMilestoneLinksCompanion link{.id = QString("l1"),
                                             .milestoneId = QString("m1"),
                                             .pbSubFeatureId = QString("f1"),
                                             .pbFeatureId = QString("p1"),
                                             .lastSyncedAt = qint64(1),
                                             .syncStatus = QString("synced")};
    async::waitFor(database->upsertProductboardLink(std::move(link)));
    IssueActivitiesCompanion activity{.id = QString("a1"),
                                      .issueReferenceId = QString("r1"),
                                      .activityType = QString("commit"),
                                      .actorLogin = QString("alice"),
                                      .activityDate = qint64(1)};
    async::waitFor(database->upsertIssueActivities({activity}));

    async::waitFor(repository.deleteMilestone("m1"));
    EXPECT_FALSE(async::waitFor(repository.getMilestoneById("m1")).has_value());
    // The one reference left is r2 of the other milestone; m1's reference and risk went with it.
    EXPECT_EQ(count("issue_references"), 1);
    EXPECT_EQ(count("slippage_risks"), 0);
    EXPECT_EQ(count("productboard_milestone_links"), 1);
    // Deleting a milestone leaves the activities of its references in place. Replacing a
    // milestone's references behaves differently: there the activities of the dropped references
    // are deleted.
    EXPECT_EQ(count("issue_activities"), 1);
    EXPECT_EQ(read("m2").issueReferences().size(), 1);
}

TEST_F(PlanningDataRepositoryTest, ListsComeInTheirOrdersAndTheLiveListFollowsMilestoneWrites)
{
    // The names tell the commit dates, and the rows are stored in neither date nor name order, so
    // the list's order must come from the query.
    upsert("late", localTime(2024, 5, 1));
    upsert("none");
    upsert("early", localTime(2024, 4, 1));
    async::waitFor(
        repository.upsertIssueReferences("early", {reference("r2", IssueReferenceSection::stretch, 2, std::nullopt, 1),
                                                   reference("r1", IssueReferenceSection::must, 1, std::nullopt, 3)}));
    const auto ids = [](const QList<MilestoneEntity>& milestones) {
        QStringList out;
        for (const MilestoneEntity& m : milestones)
            out << m.id();
        return out;
    };
    const QList<MilestoneEntity> listed = async::waitFor(repository.getMilestonesByPlanningRepo("p1"));
    // A milestone without a commit date comes first, because SQLite sorts NULL before other values
    // in ascending order.
    EXPECT_EQ(ids(listed), (QStringList{"none", "early", "late"}));
    ASSERT_EQ(listed[1].issueReferences().size(), 2);
    // References come back as they were given: r2 before r1, and the stretch one before the must
    // one. Neither id nor section sorts them here.
    EXPECT_EQ(listed[1].issueReferences()[0].id(), "r2");
    EXPECT_EQ(listed[1].issueReferences()[1].id(), "r1");

    std::vector<QList<MilestoneEntity>> values;
    const Subscription subscription = repository.watchMilestonesByPlanningRepo("p1").listen(
        [&](const QList<MilestoneEntity>& v) { values.push_back(v); });
    // The first value has to arrive before the writes below. Otherwise it could already include
    // them, and the comparison with the earlier list would depend on timing.
    ASSERT_TRUE(waitUntil([&] { return values.size() == 1; }));
    EXPECT_EQ(values[0], listed);
    async::waitFor(
        repository.upsertIssueReferences("late", {reference("r3", IssueReferenceSection::must, 3, std::nullopt, 1)}));
    async::waitFor(repository.deleteMilestone("none"));
    // How many values arrive between the two writes is not fixed, so the wait looks at the latest
    // value and not at the count.
    ASSERT_TRUE(waitUntil([&] { return !values.empty() && ids(values.back()) == QStringList{"early", "late"}; }));
    EXPECT_EQ(values.back()[1].issueReferences().size(), 1);

    // The snapshots are stored in the order 3, 1, 2 and must be read in the order of their start
    // dates, January 1 to 3.
    for (const auto& [start, id] : {std::pair{3, "s3"}, std::pair{1, "s1"}, std::pair{2, "s2"}}) {
        async::waitFor(repository.upsertVelocitySnapshot(test::velocitySnapshotWith({
            .id = id,
            .iterationId = QString("it-") + id,
            .iterationName = "Sprint",
            .startDate = localTime(2024, 1, start),
            .endDate = localTime(2024, 1, start + 14),
            .completedPoints = 8,
            .velocity = 0.8,
        })));
    }
    QStringList snapshotIds;
    for (const VelocitySnapshotEntity& s : async::waitFor(repository.getVelocitySnapshots("p1")))
        snapshotIds << s.id();
    EXPECT_EQ(snapshotIds, (QStringList{"s1", "s2", "s3"}));
}

// A list reads every milestone's references and risks in a few statements, whatever its length,
// and gives each milestone exactly what reading it alone gives: its own rows in their orders (ties
// in severity included), nothing of another planning repository's milestones.
TEST_F(PlanningDataRepositoryTest, AListReadsTheSameMilestonesAsSingleReadsInAFewStatements)
{
    upsert("c", localTime(2024, 5, 1));
    upsert("b");
    upsert("a", localTime(2024, 4, 1));
    upsert("d", localTime(2024, 6, 1));
    // This milestone belongs to "p2". Its reference r9 and risk k8 are mixed in with the others
    // below, so a batch read that forgot to limit its ids would show up.
    MilestonesCompanion other{.id = QString("x"),
                              .planningRepoId = QString("p2"),
                              .issueNumber = qint64(9),
                              .title = QString("Other"),
                              .state = QString("active")};
    async::waitFor(database->upsertMilestone(std::move(other)));
    const auto referenceRow = [](const char* id, const char* milestone, qint64 number) {
        return IssueReferencesCompanion{.id = QString(id),
                                        .milestoneId = QString(milestone),
                                        .section = QString("must"),
                                        .repoOwner = QString("acme"),
                                        .repoName = QString("api"),
                                        .issueNumber = number,
                                        .state = QString("open")};
    };
    // Stored out of id order and interleaved across milestones.
    async::waitFor(database->upsertIssueReferences(
        {referenceRow("r5", "c", 5), referenceRow("r1", "a", 1), referenceRow("r9", "x", 9), referenceRow("r3", "a", 3),
         referenceRow("r2", "c", 2), referenceRow("r4", "d", 4), referenceRow("r0", "a", 0)}));
    const auto riskRow = [](const char* id, const char* milestone, const char* severity) {
        return SlippageRisksCompanion{.id = QString(id),
                                      .milestoneId = QString(milestone),
                                      .riskType = QString("blocked"),
                                      .severity = QString(severity),
                                      .title = QString(id),
                                      .explanation = QString("E"),
                                      .detectedAt = qint64(1000)};
    };
    // Milestone "a" has three warnings, stored as k4, k2, k7, and one error stored between them.
    // The tie between the warnings should keep the stored order, which differs from the id order.
    async::waitFor(database->upsertSlippageRisks({riskRow("k4", "a", "warning"), riskRow("k1", "c", "error"),
                                                  riskRow("k2", "a", "warning"), riskRow("k8", "x", "info"),
                                                  riskRow("k3", "a", "error"), riskRow("k7", "a", "warning"),
                                                  riskRow("k5", "c", "info")}));

    // Statements that begin running on the database's worker.
    static std::atomic<int> statements = 0;
    // The callback is installed through the executor, on the thread that uses the connection, and
    // the wait makes sure it is in place before counting starts. The counter is static because a
    // callback passed as a plain function pointer cannot capture, and atomic because the worker
    // increments it while the test reads it.
    async::waitFor(database->executor().submit<bool>([](SqliteFile& file) {
        sqlite3_trace_v2(
            file.handle(), SQLITE_TRACE_STMT,
            [](unsigned, void*, void*, void*) {
                ++statements;
                return 0;
            },
            nullptr);
        return true;
    }));

    const auto idsOf = [](const QList<MilestoneEntity>& milestones) {
        QStringList ids;
        for (const MilestoneEntity& milestone : milestones)
            ids << milestone.id();
        return ids;
    };
    struct Case {
        const char* name;
        int added;  // more milestones of "p1", each with a reference and two risks
        int statements;
    };
    // The fixture needs one statement for the milestones, one for their references and one for
    // their risks. Adding idsPerRead milestones to the four present exceeds what one read binds,
    // so references and risks take two reads each: 1 + 2 + 2 = 5.
    const Case cases[] = {
        {"the fixture", 0, 3},
        {"more milestones than one read binds", static_cast<int>(AppDatabase::idsPerRead), 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The recursive query yields its starting row 1 before it tests the limit, so with zero it
        // would still insert one milestone. The added rows also stay for later cases: a second
        // case that adds rows would reuse the ids e1, e2 and so on, and the size check would no
        // longer fit.
        if (c.added > 0) {
            const QString numbers =
                QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) ")
                    .arg(c.added);
            // These commit dates lie years after the fixture's dates in 2024, and grow with i. The
            // extra milestones therefore sort behind "d", and the first four entries are the same
            // in both cases.
            async::waitFor(database->runRaw(
                numbers
                + "INSERT INTO milestones (id, planning_repo_id, issue_number, title, state, commit_date) "
                  "SELECT 'e' || i, 'p1', 100 + i, 'Extra', 'active', 1900000000000 + i FROM n"));
            async::waitFor(database->runRaw(
                numbers
                + "INSERT INTO issue_references (id, milestone_id, section, repo_owner, repo_name, issue_number) "
                  "SELECT 'er' || i, 'e' || i, 'must', 'acme', 'api', i FROM n"));
            // Joining the numbers with two severities gives two risks per milestone. The severity
            // is part of the id, as in ek1warning and ek1error, which keeps the ids distinct.
            async::waitFor(database->runRaw(
                numbers
                + "INSERT INTO slippage_risks (id, milestone_id, risk_type, severity, title, explanation,"
                  " detected_at) SELECT 'ek' || i || s, 'e' || i, 'blocked', s, 'T', 'E', 1 "
                  "FROM n, (SELECT 'warning' AS s UNION ALL SELECT 'error')"));
        }

        // The counter is reset directly before the list is read, so the inserts above do not
        // count.
        statements = 0;
        const QList<MilestoneEntity> listed = async::waitFor(repository.getMilestonesByPlanningRepo("p1"));
        EXPECT_EQ(statements, c.statements);
        ASSERT_EQ(listed.size(), 4 + c.added);
        EXPECT_EQ(idsOf(listed).mid(0, 4), (QStringList{"b", "a", "c", "d"}));
        // The single reads run statements of their own, so they have to come after the count was
        // checked. ASSERT stops at the first difference, where EXPECT could repeat the failure for
        // hundreds of milestones.
        for (const MilestoneEntity& milestone : listed)
            ASSERT_EQ(milestone, read(milestone.id()));
        QStringList riskIds;
        for (const SlippageRiskEntity& risk : listed[1].slippageRisks())
            riskIds << risk.id();
        // k3 is the error and comes first by severity text; the three warnings follow as they were
        // stored.
        EXPECT_EQ(riskIds, (QStringList{"k3", "k4", "k2", "k7"}));
        EXPECT_EQ(listed[1].issueReferences().size(), 3);
        EXPECT_TRUE(listed[0].issueReferences().isEmpty());
        EXPECT_TRUE(listed[0].slippageRisks().isEmpty());

        // The value is declared before the subscription, so it is still alive when the
        // subscription is destroyed at the end of the turn.
        std::optional<QList<MilestoneEntity>> live;
        const Subscription subscription =
            repository.watchMilestonesByPlanningRepo("p1").listen([&](const QList<MilestoneEntity>& v) { live = v; });
        ASSERT_TRUE(waitUntil([&] { return live.has_value(); }));
        EXPECT_EQ(*live, listed);
    }
    // Clearing the mask and the callback ends the tracing. It runs on the worker again, and
    // waiting for it means no later statement of this test is counted.
    async::waitFor(database->executor().submit<bool>([](SqliteFile& file) {
        sqlite3_trace_v2(file.handle(), 0, nullptr, nullptr);
        return true;
    }));
}

TEST_F(PlanningDataRepositoryTest, VelocitySnapshotUpsertWritesEveryColumn)
{
    // The empty id makes the repository take id-1 from the counter. The call's result is not used,
    // so the second write below relies on that known id.
    const VelocitySnapshotEntity snapshot = test::velocitySnapshotWith({
        .id = "",
        .startDate = localTime(2024, 3, 4),
        .endDate = localTime(2024, 3, 18),
        .plannedPoints = 21,
        .completedPoints = 13,
        .velocity = 1.3,
    });
    async::waitFor(repository.upsertVelocitySnapshot(snapshot));
    // The second write changes four fields, including the id needed to hit the same row, and
    // repeats the rest. Comparing the whole entity afterwards checks the repeated columns too,
    // such as the 21 planned points.
    const VelocitySnapshotEntity changed =
        snapshot.copyWith({.id = "id-1", .iterationName = "Sprint One", .completedPoints = 20, .velocity = 2.0});
    async::waitFor(repository.upsertVelocitySnapshot(changed));
    const QList<VelocitySnapshotEntity> snapshots = async::waitFor(repository.getVelocitySnapshots("p1"));
    EXPECT_EQ(snapshots, QList<VelocitySnapshotEntity>{changed});

    std::optional<QList<VelocitySnapshotEntity>> live;
    const Subscription subscription =
        repository.watchVelocitySnapshots("p1").listen([&](const QList<VelocitySnapshotEntity>& v) { live = v; });
    ASSERT_TRUE(waitUntil([&] { return live.has_value(); }));
    // The live query must give the same snapshots as the single read, so both have to map rows in
    // the same way.
    EXPECT_EQ(*live, snapshots);
}

TEST_F(PlanningDataRepositoryTest, BaselineIsCapturedFromTheCommitDayOnOnceAResolvedMustIssueExists)
{
    // Now is 15 March 2024, 10:00.
    const QDateTime earlier = localTime(2024, 3, 1);
    struct Case {
        const char* id;
        std::optional<QDateTime> commitDate;
        QList<IssueReferenceEntity> references;
        bool captured;
    };
    // Must issues alone make up the baseline: three of them, with 3 + 0 + 5 = 8 points. The
    // unresolved one is counted and adds no points, and the stretch issue's 8 points are left out.
    // The ids are empty so that this list can be stored for several milestones, with new ids each
    // time.
    const QList<IssueReferenceEntity> resolved = {
        reference("", IssueReferenceSection::must, 1, IssueState::closed, 3),
        reference("", IssueReferenceSection::must, 2, std::nullopt, std::nullopt),
        reference("", IssueReferenceSection::must, 3, IssueState::open, 5),
        reference("", IssueReferenceSection::stretch, 4, IssueState::open, 8),
    };
    // The commit day starts at midnight: 15 March 18:00 is later than the current 10:00 and is
    // captured all the same, while 16 March is not. In "unresolved" the must issue has points but
    // no state, and the resolved stretch issue does not make up for it.
    const Case cases[] = {
        {"commit-day", localTime(2024, 3, 15, 18, 0), resolved, true},
        {"past", localTime(2024, 2, 1), resolved, true},
        {"day-before", localTime(2024, 3, 16), resolved, false},
        {"unresolved",
         localTime(2024, 3, 1),
         {reference("", IssueReferenceSection::must, 1, std::nullopt, 3),
          reference("", IssueReferenceSection::stretch, 2, IssueState::open, 1)},
         false},
        {"no-must",
         localTime(2024, 3, 1),
         {reference("", IssueReferenceSection::stretch, 2, IssueState::open, 1)},
         false},
        {"no-commit", std::nullopt, resolved, false},
    };
    const QList<ParseWarning> warnings = {
        parseWarning(ParseWarningSeverity::info, "Owner normalized: added @ prefix to \"x\"", 4, std::nullopt)};
    for (const Case& c : cases) {
        upsert(c.id, c.commitDate, "Keep me", warnings);
        async::waitFor(repository.upsertIssueReferences(c.id, c.references));
    }
    // This milestone meets both conditions but already has a baseline. Capturing again would turn
    // its count of 2 into 3, so an overwrite would be noticed.
    upsert("had-one", earlier, std::nullopt, {}, 2, 1, earlier);
    async::waitFor(repository.upsertIssueReferences("had-one", resolved));

    // One call goes through the milestones of the planning repository, so those that qualify and
    // those that do not are handled in the same run.
    async::waitFor(repository.captureBaselinesIfNeeded("p1"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const MilestoneEntity milestone = read(c.id);
        if (c.captured) {
            EXPECT_EQ(milestone.initialMustCount(), 3);
            EXPECT_EQ(milestone.initialMustPoints(), 8);
            // The clock stands still until it is moved, so the capture time can be compared
            // exactly.
            EXPECT_EQ(milestone.baselineCapturedAt(), clock.now());
        } else {
            // Without a capture the counts are the column default 0, so a zero alone does not say
            // whether a baseline exists. The capture time does.
            EXPECT_EQ(milestone.initialMustCount(), 0);
            EXPECT_EQ(milestone.initialMustPoints(), 0);
            EXPECT_FALSE(milestone.baselineCapturedAt().has_value());
        }
        // The rest of the row is written back as it was.
        EXPECT_EQ(milestone.description(), "Keep me");
        // A milestone upsert clears a description or commit date that it is not given. These
        // checks make sure that writing a baseline does not lose such values.
        EXPECT_EQ(milestone.owner(), "alice");
        EXPECT_EQ(milestone.parseWarnings(), warnings);
        EXPECT_EQ(milestone.commitDate(), c.commitDate);
    }
    MilestoneEntity kept = read("had-one");
    EXPECT_EQ(kept.initialMustCount(), 2);
    EXPECT_EQ(kept.baselineCapturedAt(), earlier);

    // Never twice: later runs and direct captures leave a baseline as it is.
    const QDateTime firstCapture = clock.now();
    // A day is 86,400 seconds, which makes it 16 March, 10:00: the commit day of "day-before".
    clock.advanceSecs(86'400);
    // Leaving a single must issue changes what a fresh capture would store, from 3 issues to 1.
    // Without this change a repeated capture could be recognised by its time alone.
    async::waitFor(repository.upsertIssueReferences("commit-day", {resolved[0]}));
    async::waitFor(repository.captureBaselinesIfNeeded("p1"));
    // The direct call has to respect an existing baseline as well, since it can be made without
    // the check over the whole planning repository.
    async::waitFor(repository.captureBaseline("commit-day"));
    kept = read("commit-day");
    EXPECT_EQ(kept.initialMustCount(), 3);
    EXPECT_EQ(kept.baselineCapturedAt(), firstCapture);
    // The day before has now come.
    EXPECT_EQ(read("day-before").baselineCapturedAt(), clock.now());
    // A milestone that does not exist is no failure.
    async::waitFor(repository.captureBaseline("missing"));
}

TEST_F(PlanningDataRepositoryTest, PlanningRepositoryRowsAndTheirWorkspaceReads)
{
    // The arguments are the full name, the owner, the name and the workspace, four strings in a
    // row that could be swapped without a compile error.
    const PlanningRepositoryEntity created =
        async::waitFor(repository.createPlanningRepository("acme/planning", "acme", "planning", "w1"));
    EXPECT_EQ(
        created,
        PlanningRepositoryEntity(
            {.id = "id-1", .workspaceId = "w1", .owner = "acme", .name = "planning", .fullName = "acme/planning"}));
    EXPECT_EQ(stored("SELECT repository_id FROM planning_repositories WHERE id = ?", "id-1"), "");
    // No project is chosen and nothing has been parsed yet, so both columns are NULL. The
    // repository id is treated differently: it is stored as text and is not NULL.
    EXPECT_EQ(stored("SELECT project_id FROM planning_repositories WHERE id = ?", "id-1"), std::nullopt);
    EXPECT_EQ(stored("SELECT last_parsed_at FROM planning_repositories WHERE id = ?", "id-1"), std::nullopt);

    std::vector<std::optional<PlanningRepositoryEntity>> values;
    std::vector<QString> errors;
    const Subscription subscription = repository.watchPlanningRepositoryByWorkspace("w1").listen(
        [&](const std::optional<PlanningRepositoryEntity>& v) { values.push_back(v); },
        [&](std::exception_ptr e) { errors.push_back(async::describe(e)); });
    // The first value is awaited before the update, so that the update must produce a further
    // value for the check below to pass.
    ASSERT_TRUE(waitUntil([&] { return values.size() == 1; }));

    async::waitFor(repository.updatePlanningRepositoryProject("id-1", QString("PVT_1")));
    std::optional<PlanningRepositoryEntity> read = async::waitFor(repository.getPlanningRepositoryByWorkspace("w1"));
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->projectId(), "PVT_1");
    EXPECT_EQ(read->repositoryId(), "");
    EXPECT_EQ(read->owner(), "acme");
    // The latest value is compared with the result of the single read, so the live query and the
    // single read have to agree. More than one further value is allowed.
    ASSERT_TRUE(waitUntil([&] { return values.size() >= 2 && values.back() == read; }));
    async::waitFor(repository.updatePlanningRepositoryProject("id-1", std::nullopt));
    // Passing no project clears the column to NULL; it does not mean "leave as it is", as an
    // absent baseline does for milestones.
    EXPECT_EQ(stored("SELECT project_id FROM planning_repositories WHERE id = ?", "id-1"), std::nullopt);
    // A workspace without a planning repository is a normal result and gives an empty optional, in
    // contrast to two rows, which are an error.
    EXPECT_FALSE(async::waitFor(repository.getPlanningRepositoryByWorkspace("w2")).has_value());

    // A second row for the workspace makes both reads fail.
    async::waitFor(repository.createPlanningRepository("acme/other", "acme", "other", "w1"));
    // Creating the second row succeeds, so the limit of one planning repository per workspace is
    // enforced by the reads. The single read fails with StateError, and the live one reports the
    // failure as an error event to its listener.
    test::failureOf<StateError>(repository.getPlanningRepositoryByWorkspace("w1"));
    ASSERT_TRUE(waitUntil([&] { return !errors.empty(); }));
    EXPECT_TRUE(errors.back().contains("Expected exactly one element, but got 2")) << errors.back().toStdString();
}

TEST(PlanningDataRepositoryProvider, MakesOneRepositoryOverTheContainersDatabase)
{
    // The folder is declared before the database so that it exists when the database is made and
    // is removed after the local handles are gone.
    test::TempDataFolder dataFolder;
    auto database = std::make_shared<AppDatabase>();
    // The override makes the provider build on this test's database, which ties the repository to
    // the temporary folder.
    ProviderContainer container({databaseProvider.overrideWithValue(database)});
    const std::shared_ptr<PlanningDataRepository> repository = container.read(planningDataRepositoryProvider);
    ASSERT_TRUE(repository);
    // A second read must return the same object, so that those who use the container share one
    // repository.
    EXPECT_EQ(container.read(planningDataRepositoryProvider), repository);
    // Running a query shows that the repository works on the given database; a new one has no
    // milestones, so the list is empty.
    EXPECT_TRUE(async::waitFor(repository->getMilestonesByPlanningRepo("p1")).isEmpty());
}
