/*
 * Builds a demo workspace by queuing deletes of the earlier demo rows, then the new rows, into one
 * write batch that runs as a single transaction. generateAll lets one run per database through and
 * makes later callers share its outcome; runSteps calls the steps in a fixed order. The steps
 * share writes_, report_, one random source and one moment, now_, so the order of the steps also
 * decides which draw each value gets. The issue reference step fills references_, which the
 * activity step reads, so it has to come first.
 */
#include "features/demo/data/demo_data_generator.h"

#include "features/demo/data/demo_seeds.h"
#include "features/planning/domain/issue_reference.h"
#include "features/planning/domain/velocity.h"
#include "features/planning/domain/working_days.h"
#include "platform/async/activity.h"
#include "platform/base/clock.h"
#include "platform/base/log.h"

#include <QRegularExpression>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <exception>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

namespace kestrune {
namespace {

using namespace demo_seeds;

// Adding, dropping or reordering a draw shifts the values of the draws after it, even with the
// same seed.
constexpr std::uint64_t kSeed = 42;
constexpr qint64 kDayMs = working_days::kDayMs;
// Calendar days, used to space the sprints. The planning configuration stores its own sprint
// length of 10.
constexpr qint64 kSprintDays = 14;
// sprints() is indexed from 0 to one below this count, so it must hold at least that many seeds.
constexpr int kSprintCount = 12;
// One more than kSprintCount: demo-sprint-12 gets availability rows but no velocity or capacity
// snapshot.
constexpr int kAvailabilityRows = 13;  // iterations 0 to 12 of every member
constexpr int kHolidayIteration = 6;

// ---- one run per database at a time

// A run in progress on one database: the runs that wait for it wait for its activity to end, and
// then end with its outcome.
struct RunningGeneration {
    async::Activity activity;
    // Null after a run that succeeded. It is set before the activity ends, so a waiter reads the
    // final outcome.
    std::exception_ptr error;
};

// Everything runs on the UI event loop, so a plain map serves.
std::map<const AppDatabase*, std::shared_ptr<RunningGeneration>>& runningGenerations()
{
    // Keyed by the database's address; an entry stays only while its run is going.
    static std::map<const AppDatabase*, std::shared_ptr<RunningGeneration>> runs;
    return runs;
}

// ---- values

qint64 roundHalfAwayFromZero(double value)
{
    // llround rounds halves away from zero; anything it cannot represent is refused first.
    if (!std::isfinite(value) || std::fabs(value) >= 9.0e18)
        throw std::range_error("demo data: a computed number is out of range");
    // 2.5 gives 3 and -2.5 gives -3. The limit of 9.0e18 lies just under the largest qint64, about
    // 9.22e18.
    return static_cast<qint64>(std::llround(value));
}

qint64 wholeNumber(const QString& digits)
{
    // The callers pass text matched by [0-9]+, so it is never empty or signed, and the conversion
    // can fail only on a number too large for qint64.
    bool ok = false;
    const qint64 value = digits.toLongLong(&ok);
    if (!ok)
        throw std::range_error("demo data: an issue line holds a number out of range");
    return value;
}

QString compactJson(const nlohmann::ordered_json& json)
{
    // The indent of -1 keeps the text on one line, and false leaves non-ASCII characters
    // unescaped. The replace handler puts a substitute character where bytes are not valid UTF-8,
    // where the default handler would throw. ordered_json keeps keys in the order they were set.
    return QString::fromStdString(json.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

// The evidence pairs of a fixed risk as stored: only "label" and "value", no "details".
QString encodeEvidence(const QList<std::pair<QString, QString>>& pairs)
{
    // Started as an array on purpose: a risk without evidence is stored as [], where a
    // default-made json value would give null.
    auto array = nlohmann::ordered_json::array();
    for (const auto& [label, value] : pairs) {
        nlohmann::ordered_json item;
        item["label"] = label.toStdString();
        item["value"] = value.toStdString();
        array.push_back(std::move(item));
    }
    return compactJson(array);
}

std::optional<qint64> integerColumn(const SqlRow& row, QStringView column)
{
    // A column that is absent and one that holds NULL both give no value; a value of another type
    // is an error rather than a silent zero.
    const SqlValue* value = row.find(column);
    if (!value || isNull(*value))
        return std::nullopt;
    if (const auto* number = std::get_if<qint64>(value))
        return *number;
    throw DatabaseError(QStringLiteral("Column \"%1\" does not hold an integer").arg(column));
}

QString withFeature(QString text, const QString& feature)
{
    // The text comes in by value, so the shared template stays unchanged. Every {feature} is
    // replaced, and a template without one passes through as it is.
    return text.replace(QStringLiteral("{feature}"), feature);
}

// What a member did on one issue: its type and details.
struct DrawnActivity {
    QString type;
    QString details;
};

}  // namespace

// The clock is read once, so all dates of a run are offsets from the same moment, however long the
// run takes.
DemoDataGenerator::DemoDataGenerator(AppDatabase& database) : database_(database), random_(kSeed), now_(clock::now()) {}

qint64 DemoDataGenerator::msecsDaysFromNow(qint64 days) const
{
    return now_.toMSecsSinceEpoch() + days * kDayMs;
}

QCoro::Task<> DemoDataGenerator::generateAll()
{
    auto& runs = runningGenerations();
    if (const auto found = runs.find(&database_); found != runs.end()) {
        // The copied pointer keeps the outcome alive across the wait, because the running call
        // removes its map entry before the activity ends.
        const std::shared_ptr<RunningGeneration> running = found->second;
        co_await running->activity.idle();
        if (running->error)
            std::rethrow_exception(running->error);
        co_return;
    }

    // Nothing suspends between the failed lookup above and the emplace below, so on the single
    // event loop no second run can register in between.
    const auto run = std::make_shared<RunningGeneration>();
    runs.emplace(&database_, run);
    {
        // Held until the end of this block. By then the error is stored and the map entry is gone,
        // which is the state the waiters must find when they resume.
        const auto active = run->activity.begin();
        try {
            co_await runSteps();
        } catch (...) {
            // Kept instead of let through, so the entry is erased after a failure too. An entry
            // left behind would hand later callers this finished run and its old error.
            run->error = std::current_exception();
        }
        // Gone before the waiters resume: one may start a run of its own.
        runningGenerations().erase(&database_);
    }
    if (run->error)
        std::rethrow_exception(run->error);
}

QCoro::Task<> DemoDataGenerator::runSteps()
{
    log::console(QStringLiteral("Generating demo data..."));
    // random_ and now_ are not reset along with these, which is why a generator serves one run: a
    // second would carry on from where the draws stopped and give other values.
    writes_ = WriteBatch();
    report_.clear();
    references_.clear();
    // Queued first, so the inserts that follow find their fixed ids free. After it, parents are
    // queued before the rows that name them.
    _clearDemoData();
    _generateWorkspace();
    _generateRepositories();
    _generateTeamMembers();
    _generatePlanningRepo();
    _generateMilestones();
    _generateIssueReferences();
    _generateVelocitySnapshots();
    _generateCapacitySnapshots();
    _generateIssueActivities();
    _generateSlippageRisks();
    _generatePlanningConfig();
    // One transaction: a run that fails (a full disk) leaves the earlier demo rows as they were,
    // and nothing of its own.
    co_await database_.runWrites(std::exchange(writes_, WriteBatch()));
    for (const QString& line : std::exchange(report_, {}))
        log::console(line);
    log::console(QStringLiteral("Demo data generation complete!"));
}

QCoro::Task<bool> DemoDataGenerator::hasDemoData(AppDatabase& database)
{
    // Only the workspace row is looked up. A run lands in one transaction, so that row arrives
    // together with the rest or not at all.
    std::vector<SqlValue> arguments{SqlValue(kWorkspaceId)};
    const std::vector<SqlRow> rows = co_await database.selectRaw(
        QStringLiteral("SELECT COUNT(*) as count FROM workspaces WHERE id = ?"), std::move(arguments));
    if (rows.empty())
        co_return false;
    co_return integerColumn(rows.front(), u"count").value_or(0) > 0;
}

std::optional<QString> DemoDataGenerator::_encodeParseWarnings(const QList<QString>& warnings)
{
    if (warnings.isEmpty())
        return std::nullopt;
    auto array = nlohmann::ordered_json::array();
    for (const QString& message : warnings) {
        nlohmann::ordered_json item;
        item["severity"] = "info";
        item["message"] = message.toStdString();
        array.push_back(std::move(item));
    }
    return compactJson(array);
}

void DemoDataGenerator::_clearDemoData()
{
    // Children before the rows they name; nothing cascades. Rows of other tables that name demo
    // rows (scores, insights, activity of the repository sync, Productboard links) are kept.
    static const char* const statements[] = {
        "DELETE FROM slippage_risks WHERE milestone_id LIKE 'demo-%'",
        "DELETE FROM issue_activities WHERE issue_reference_id LIKE 'demo-%'",
        "DELETE FROM issue_references WHERE milestone_id LIKE 'demo-%'",
        "DELETE FROM velocity_snapshots WHERE planning_repo_id LIKE 'demo-%'",
        "DELETE FROM capacity_snapshots WHERE planning_repo_id LIKE 'demo-%'",
        "DELETE FROM milestones WHERE planning_repo_id LIKE 'demo-%'",
        "DELETE FROM planning_repositories WHERE id LIKE 'demo-%'",
        "DELETE FROM team_availability WHERE team_member_id LIKE 'demo-%'",
        "DELETE FROM team_members WHERE id LIKE 'demo-%'",
        "DELETE FROM repo_workstreams WHERE workspace_id LIKE 'demo-%'",
        "DELETE FROM planning_config WHERE workspace_id LIKE 'demo-%'",
        "DELETE FROM repositories WHERE workspace_id LIKE 'demo-%'",
        "DELETE FROM workspaces WHERE id LIKE 'demo-%'",
    };
    // Where a statement tests a parent's id, the row's own id does not matter: a milestone added
    // by other means to the demo planning repository is deleted as well.
    for (const char* sql : statements)
        writes_.raw(QString::fromUtf8(sql));
}

void DemoDataGenerator::_generateWorkspace()
{
    auto workspace = WorkspacesCompanion{
        .id = kWorkspaceId,
        .name = kWorkspaceName,
        .createdAt = msecsDaysFromNow(-180),
        .lastSyncedAt = std::optional<qint64>(now_.toMSecsSinceEpoch()),
    };
    // A plain insert, which relies on the delete queued earlier in the same batch to have freed
    // the id.
    writes_.insert(database_.workspaces(), std::move(workspace));
    report_ << (QStringLiteral("  Created workspace: ") + kWorkspaceName);
}

void DemoDataGenerator::_generateRepositories()
{
    for (const RepositorySeed& seed : repositories()) {
        // The first draws of the run: one number from 0 to 999,999 for each repository.
        const qint64 githubId = random_.nextInt(1'000'000);
        auto repository = RepositoriesCompanion{
            .id = seed.id,
            .workspaceId = kWorkspaceId,
            .githubId = githubId,
            .name = seed.name,
            .fullName = seed.fullName,
            .url = IssueReferenceEntity::webRoot() + seed.fullName,
            .defaultBranch = QStringLiteral("main"),
            .syncStatus = QStringLiteral("synced"),
            .lastParsedAt = std::optional<qint64>(now_.toMSecsSinceEpoch()),
        };
        writes_.insert(database_.repositories(), std::move(repository));
        // This row names its repository by owner and name, not by id. The owner is kOrganisation
        // while the repository's full name comes from the seed, so the two agree only if the
        // seed's full name starts with that organisation.
        auto workstream = RepoWorkstreamsCompanion{
            .id = QStringLiteral("demo-ws-") + seed.id,
            .workspaceId = kWorkspaceId,
            .repoOwner = kOrganisation,
            .repoName = seed.name,
            .workstream = seed.workstream,
        };
        writes_.upsert(database_.repoWorkstreams(), std::move(workstream));
    }
    report_ << (QStringLiteral("  Created %1 repositories with workstreams").arg(repositories().size()));
}

void DemoDataGenerator::_generateTeamMembers()
{
    for (const TeamSeed& seed : team()) {
        auto member = TeamMembersCompanion{
            .id = seed.id,
            .workspaceId = kWorkspaceId,
            .githubLogin = seed.login,
            .displayName = std::optional<QString>(seed.displayName),
            .avatarUrl = std::optional<QString>(avatarUrl(seed.login)),
            .defaultFtePerDay = seed.ftePerDay,
            .isActive = true,
        };
        writes_.upsert(database_.teamMembers(), std::move(member));

        // One row per member and iteration, with 10 available days unless one of the two cases
        // below lowers them.
        for (int j = 0; j < kAvailabilityRows; ++j) {
            qint64 availableDays = 10;
            std::optional<QString> note;
            // About 15 rows in 100 become an absence with 6 to 9 days. The days are drawn before
            // the reason, and absenceReasons() must hold at least four texts. A row takes one draw
            // here, or three when the absence applies.
            if (random_.nextDouble() < 0.15) {
                availableDays = 6 + random_.nextInt(4);
                note = absenceReasons().at(random_.nextInt(4));
            }
            // Comes after the absence case so that the holiday wins: every member gets 5 to 7 days
            // and the holiday note in this iteration, whatever was drawn above. The draws above
            // are still used up.
            if (j == kHolidayIteration) {
                availableDays = 5 + random_.nextInt(3);
                note = QStringLiteral("Holiday week");
            }
            // The iteration id is built as in the snapshot steps, which ties rows 0 to 11 to the
            // sprints there.
            auto availability = TeamAvailabilityCompanion{
                .id = QStringLiteral("demo-avail-%1-%2").arg(seed.id).arg(j),
                .teamMemberId = seed.id,
                .iterationId = QStringLiteral("demo-sprint-%1").arg(j),
                .availableDays = availableDays,
                .fteRatio = seed.ftePerDay,
                .notes = note,
            };
            writes_.upsert(database_.teamAvailability(), std::move(availability));
        }
    }
    report_ << (QStringLiteral("  Created %1 team members with availability").arg(team().size()));
}

void DemoDataGenerator::_generatePlanningRepo()
{
    // Milestones and both kinds of snapshot carry this row's id, so it is queued before them.
    auto planningRepository = PlanningRepositoriesCompanion{
        .id = kPlanningRepoId,
        .workspaceId = kWorkspaceId,
        .owner = std::optional<QString>(kOrganisation),
        .name = std::optional<QString>(kPlanningRepoName),
        .fullName = std::optional<QString>(kOrganisation + u'/' + kPlanningRepoName),
        .projectId = std::optional<QString>(kProjectId),
        .repositoryId = std::optional<QString>(QString()),
        .lastParsedAt = std::optional<qint64>(now_.toMSecsSinceEpoch()),
    };
    writes_.insert(database_.planningRepositories(), std::move(planningRepository));
    report_ << (QStringLiteral("  Created planning repository"));
}

void DemoDataGenerator::_generateMilestones()
{
    // The must baseline is the same 5 issues and 25 points for each milestone, dated 14 days back;
    // it is not counted from the issue lines of the seed's description.
    for (const MilestoneSeed& seed : milestones()) {
        // No description and no estimated start: the demo milestones are read from their rows only.
        auto milestone = MilestonesCompanion{
            .id = seed.id,
            .planningRepoId = kPlanningRepoId,
            .issueNumber = seed.issueNumber,
            .title = seed.title,
            .commitDate = std::optional<qint64>(msecsDaysFromNow(seed.commitOffsetDays)),
            .targetDate = std::optional<qint64>(msecsDaysFromNow(seed.targetOffsetDays)),
            .owner = std::optional<QString>(seed.owner),
            .state = seed.state,
            .parseWarnings = _encodeParseWarnings(seed.parseWarnings),
            .initialMustCount = qint64(5),
            .initialMustPoints = qint64(25),
            .baselineCapturedAt = std::optional<qint64>(msecsDaysFromNow(-14)),
        };
        writes_.upsert(database_.milestones(), std::move(milestone));
    }
    report_ << (QStringLiteral("  Created %1 milestones").arg(milestones().size()));
}

void DemoDataGenerator::_generateIssueReferences()
{
    // "\z" is the end of the text; "$" would also stop before a final line break.
    static const QRegularExpression mustPattern(QStringLiteral(R"(##\s*Must\s*[\r\n]+([\s\S]*?)(?=##\s*Stretch|\z))"),
                                                QRegularExpression::CaseInsensitiveOption);
    // Takes everything after the Stretch heading. The Must pattern captures as little as it can
    // and stops before that heading; without that stop, stretch issues would be written a second
    // time as must issues. Both use [\s\S] because a dot does not cross line breaks.
    static const QRegularExpression stretchPattern(QStringLiteral(R"(##\s*Stretch\s*[\r\n]+([\s\S]*))"),
                                                   QRegularExpression::CaseInsensitiveOption);
    qint64 total = 0;
    for (const MilestoneSeed& seed : milestones()) {
        const QString description = seed.description();
        // One counter for both sections: after three must issues with positions 0 to 2, the first
        // stretch issue gets 3. Starting again at 0 would repeat an id, and the upsert would
        // replace the must issue.
        qint64 position = 0;
        const QRegularExpressionMatch must = mustPattern.match(description);
        if (must.hasMatch())
            total += _parseAndCreateIssues(must.captured(1), seed.id, QStringLiteral("must"), seed.state, position);
        const QRegularExpressionMatch stretch = stretchPattern.match(description);
        if (stretch.hasMatch())
            total +=
                _parseAndCreateIssues(stretch.captured(1), seed.id, QStringLiteral("stretch"), seed.state, position);
    }
    report_ << (QStringLiteral("  Created %1 issue references").arg(total));
}

qint64 DemoDataGenerator::_parseAndCreateIssues(const QString& text, const QString& milestoneId, const QString& section,
                                                const QString& milestoneState, qint64& position)
{
    // "- org/app#12 (5 pts) - Fix login" gives owner org, repository app, number 12, 5 points and
    // the title "Fix login". Both "pt" and "pts" match. Owner and repository allow letters,
    // digits, underscores and hyphens but no dot, and text that does not match is passed over
    // without an error.
    static const QRegularExpression issueLine(
        QStringLiteral(R"(-\s*([\w-]+)/([\w-]+)#([0-9]+)\s*\(\s*([0-9]+)\s*pts?\s*\)\s*-\s*(.+))"));
    const bool isMust = section == QStringLiteral("must");
    qint64 written = 0;
    auto matches = issueLine.globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();

        QString state;
        // Issues of a completed milestone are closed without a draw. In an active one a must issue
        // is closed with a chance of 0.4 and a stretch issue with 0.2. In any other state they are
        // open, again without a draw.
        if (milestoneState == QStringLiteral("completed")) {
            state = QStringLiteral("closed");
        } else if (milestoneState == QStringLiteral("active")) {
            const double draw = random_.nextDouble();
            state = draw < (isMust ? 0.4 : 0.2) ? QStringLiteral("closed") : QStringLiteral("open");
        } else {
            state = QStringLiteral("open");
        }
        // The test for "open" stands first so that closed issues take no draw. An issue thus uses
        // no draw in a completed milestone, one or two in an active one and one otherwise;
        // swapping the two conditions would shift all later draws.
        const bool blocked = state == QStringLiteral("open") && random_.nextDouble() < 0.1;

        auto reference = IssueReferencesCompanion{
            .id = QStringLiteral("demo-issue-%1-%2").arg(milestoneId).arg(position),
            .milestoneId = milestoneId,
            .section = section,
            .repoOwner = match.captured(1),
            .repoName = match.captured(2),
            .issueNumber = wholeNumber(match.captured(3)),
            .state = std::optional<QString>(state),
            .title = std::optional<QString>(match.captured(5).trimmed()),
            .storyPoints = std::optional<qint64>(wholeNumber(match.captured(4))),
            .isBlocked = blocked,
        };
        ++position;
        // Has to come before the upsert, which moves the reference away. The activity step needs
        // the id, points and state, and reads them from here because nothing is in the database
        // yet.
        references_.push_back({reference.id.value(), reference.storyPoints.value(), state});
        writes_.upsert(database_.issueReferences(), std::move(reference));
        ++written;
    }
    return written;
}

void DemoDataGenerator::_generateVelocitySnapshots()
{
    for (int i = 0; i < kSprintCount; ++i) {
        const SprintSeed& sprint = sprints().at(i);
        // Sprints run back to back and the last one ends now: sprint 0 starts 12 * 14 = 168 days
        // ago, and sprint 11 starts 14 days ago.
        const QDateTime start = now_.addMSecs(-(kSprintCount - i) * kSprintDays * kDayMs);
        const QDateTime end = start.addMSecs(kSprintDays * kDayMs);
        // Velocity is worked out from the weekdays in the sprint, not from its 14 calendar days.
        const qint64 weekdays = working_days::countWeekdays(start, end);
        // Ids count from 0 and names from 1, so demo-sprint-0 is shown as "Sprint 1".
        auto snapshot = VelocitySnapshotsCompanion{
            .id = QStringLiteral("demo-velocity-%1").arg(i),
            .planningRepoId = kPlanningRepoId,
            .iterationId = QStringLiteral("demo-sprint-%1").arg(i),
            .iterationName = QStringLiteral("Sprint %1").arg(i + 1),
            .startDate = start.toMSecsSinceEpoch(),
            .endDate = end.toMSecsSinceEpoch(),
            .plannedPoints = sprint.plannedPoints,
            .completedPoints = sprint.completedPoints,
            .velocity = VelocitySnapshotEntity::calculateVelocity(sprint.completedPoints, weekdays),
        };
        writes_.upsert(database_.velocitySnapshots(), std::move(snapshot));
    }
    report_ << (QStringLiteral("  Created %1 velocity snapshots").arg(kSprintCount));
}

void DemoDataGenerator::_generateCapacitySnapshots()
{
    for (int i = 0; i < kSprintCount; ++i) {
        const SprintSeed& sprint = sprints().at(i);
        // The same formula as in the velocity step, so both snapshots of an iteration cover the
        // same span. A change to one belongs in the other too.
        const QDateTime start = now_.addMSecs(-(kSprintCount - i) * kSprintDays * kDayMs);
        const QDateTime end = start.addMSecs(kSprintDays * kDayMs);

        // Counts a flat 10 days per member and ignores the availability rows drawn earlier. Two
        // members at 1.0 and 0.5 with a focus factor of 0.8 give 1.5 * 10 * 0.8 = 12 FTE days; 24
        // completed points then make 2.0 points per FTE day.
        double totalFteDays = 0.0;
        for (const TeamSeed& member : team())
            totalFteDays += member.ftePerDay * 10 * sprint.focusFactor;
        const double completed = static_cast<double>(sprint.completedPoints);
        // A team or focus factor that adds up to nothing gives 0.0 instead of a division by zero.
        const double pointsPerFteDay = totalFteDays > 0 ? completed / totalFteDays : 0.0;

        // Drawn into named values to fix their order: backend, frontend, platform. Drawn inside
        // the initialiser below, they would follow its field order, where frontend comes first.
        const double r1 = random_.nextDouble();
        const double r2 = random_.nextDouble();
        const double r3 = random_.nextDouble();
        // Backend gets 0.35 to 0.45, frontend 0.30 to 0.40 and platform 0.25 to 0.35, together
        // 0.90 to 1.20. With all three draws at 0.5 the shares are 0.40, 0.35 and 0.30, which
        // leaves -0.05; 40 completed points then split into 16, 14, 12 and -2.
        const double backendShare = 0.35 + 0.1 * r1;
        const double frontendShare = 0.3 + 0.1 * r2;
        const double platformShare = 0.25 + 0.1 * r3;
        // Can be below zero when the other three shares add up to more than one; kept as computed.
        const double sharedShare = 1 - backendShare - frontendShare - platformShare;

        // The four point fields are rounded one by one, so their sum can differ slightly from
        // completedPoints.
        auto snapshot = CapacitySnapshotsCompanion{
            .id = QStringLiteral("demo-capacity-%1").arg(i),
            .planningRepoId = kPlanningRepoId,
            .iterationId = QStringLiteral("demo-sprint-%1").arg(i),
            .iterationName = QStringLiteral("Sprint %1").arg(i + 1),
            .startDate = start.toMSecsSinceEpoch(),
            .endDate = end.toMSecsSinceEpoch(),
            .completedPoints = sprint.completedPoints,
            .plannedPoints = sprint.plannedPoints,
            .totalFteDays = totalFteDays,
            .pointsPerFteDay = pointsPerFteDay,
            .frontendPoints = roundHalfAwayFromZero(frontendShare * completed),
            .backendPoints = roundHalfAwayFromZero(backendShare * completed),
            .platformPoints = roundHalfAwayFromZero(platformShare * completed),
            .sharedPoints = roundHalfAwayFromZero(sharedShare * completed),
        };
        writes_.upsert(database_.capacitySnapshots(), std::move(snapshot));
    }
    report_ << (QStringLiteral("  Created %1 capacity snapshots").arg(kSprintCount));
}

void DemoDataGenerator::_generateIssueActivities()
{
    // The references as the step before wrote them, in that order: the order of the table once the
    // run's writes land (the clearing left no other demo reference).
    const QString implementation = QStringLiteral("the implementation");
    qint64 total = 0;
    for (const GeneratedReference& row : references_) {
        const QString& referenceId = row.id;
        const qint64 points = row.storyPoints.value_or(3);
        // Five points count as normal size: 1 point gives 0.2, raised to 0.5; 8 points give 1.6;
        // 13 points give 2.6, cut to 2.0.
        const double factor = std::clamp(static_cast<double>(points) / 5, 0.5, 2.0);
        const bool closed = row.state == QStringLiteral("closed");

        // The draw gives 3 to 7 before scaling, and an open issue gets half. A closed issue of 8
        // points with a draw of 4 has 7 * 1.6 = 11.2, so 11 activities; an open one has 5.6, so 6.
        // The smallest case, 3 * 0.5 * 0.5 = 0.75, still rounds to 1, so each reference has at
        // least one activity.
        const double base = static_cast<double>(random_.nextInt(5) + 3) * factor;
        const qint64 count = roundHalfAwayFromZero(closed ? base : base * 0.5);

        for (qint64 k = 0; k < count; ++k) {
            // team() must hold at least eight members. Each activity draws its actor, then r, then
            // a template if the chosen case uses one, then its age in days.
            const TeamSeed& actor = team().at(random_.nextInt(8));
            const double r = random_.nextDouble();
            DrawnActivity activity;
            // The limits on r are cumulative, so each case gets the distance from the limit before
            // it. The template draws need at least 10 comment and 7 commit templates.
            switch (actor.pattern) {
            // Observers only comment: 85 in 100 times from a template, otherwise with a fixed text
            // that takes no draw.
            case ActivityPattern::observer:
                if (r < 0.85)
                    activity = {QStringLiteral("comment"),
                                withFeature(commentTemplates().at(random_.nextInt(10)), implementation)};
                else
                    activity = {QStringLiteral("comment"), QStringLiteral("Following up on this")};
                break;
            // Of 100 activities, about 10 are commits, 30 comments, 30 approvals, 20 reviews and
            // 10 requests for changes.
            case ActivityPattern::reviewer:
                if (r < 0.1)
                    activity = {QStringLiteral("commit"),
                                withFeature(commitTemplates().at(random_.nextInt(7)), QStringLiteral("config"))};
                else if (r < 0.4)
                    activity = {QStringLiteral("comment"),
                                withFeature(commentTemplates().at(random_.nextInt(10)), implementation)};
                else if (r < 0.7)
                    activity = {QStringLiteral("approval"), QStringLiteral("LGTM!")};
                else if (r < 0.9)
                    activity = {QStringLiteral("review"), QStringLiteral("Left some suggestions")};
                else
                    activity = {QStringLiteral("changesRequested"),
                                QStringLiteral("Please address the security concerns")};
                break;
            // Of 100 activities, about 55 are commits, 25 comments, 10 approvals, 7 reviews and 3
            // requests for changes.
            case ActivityPattern::builder:
                if (r < 0.55)
                    activity = {QStringLiteral("commit"),
                                withFeature(commitTemplates().at(random_.nextInt(7)), QStringLiteral("fish tracking"))};
                else if (r < 0.8)
                    activity = {QStringLiteral("comment"),
                                withFeature(commentTemplates().at(random_.nextInt(10)), implementation)};
                else if (r < 0.9)
                    activity = {QStringLiteral("approval"), QStringLiteral("LGTM!")};
                else if (r < 0.97)
                    activity = {QStringLiteral("review"), QStringLiteral("Left some suggestions")};
                else
                    activity = {QStringLiteral("changesRequested"),
                                QStringLiteral("Please address the security concerns")};
                break;
            }
            // 0 to 89 days, drawn separately for each activity, so the dates do not follow the
            // order of k.
            const qint64 daysAgo = random_.nextInt(90);

            // The id holds the whole reference id, which keeps k unique although it starts at 0
            // for each reference.
            auto companion = IssueActivitiesCompanion{
                .id = QStringLiteral("demo-activity-%1-%2").arg(referenceId).arg(k),
                .issueReferenceId = referenceId,
                .activityType = activity.type,
                .actorLogin = actor.login,
                .actorAvatarUrl = std::optional<QString>(avatarUrl(actor.login)),
                .activityDate = msecsDaysFromNow(-daysAgo),
                .details = std::optional<QString>(activity.details),
            };
            writes_.upsert(database_.issueActivities(), std::move(companion));
            ++total;
        }
    }
    report_ << (QStringLiteral("  Created %1 issue activities").arg(total));
}

void DemoDataGenerator::_generateSlippageRisks()
{
    qint64 written = 0;
    for (const MilestoneSeed& milestone : milestones()) {
        // Risk seeds that name a completed milestone are therefore not stored.
        if (milestone.state == QStringLiteral("completed"))
            continue;
        for (const RiskSeed& seed : risks()) {
            // Going through the milestones first gives the rows milestone order, and a seed whose
            // milestone is not in the list is never written.
            if (seed.milestoneId != milestone.id)
                continue;
            // idEnding tells the risks of one milestone apart. Two seeds with the same milestone
            // and ending would share an id, and the later upsert would replace the earlier row.
            auto risk = SlippageRisksCompanion{
                .id = QStringLiteral("demo-risk-") + seed.milestoneId + seed.idEnding,
                .milestoneId = seed.milestoneId,
                .riskType = seed.riskType,
                .severity = seed.severity,
                .title = seed.title,
                .explanation = seed.explanation,
                .evidence = std::optional<QString>(encodeEvidence(seed.evidence)),
                .detectedAt = now_.toMSecsSinceEpoch(),
            };
            writes_.upsert(database_.slippageRisks(), std::move(risk));
            ++written;
        }
    }
    report_ << (QStringLiteral("  Created %1 slippage risks").arg(written));
}

void DemoDataGenerator::_generatePlanningConfig()
{
    // These are fixed settings that the generated rows do not read: the capacity snapshots use
    // each sprint's own focus factor, not this 0.85, and the sprint dates use kSprintDays.
    auto config = PlanningConfigCompanion{
        .id = kConfigId,
        .workspaceId = kWorkspaceId,
        .sprintLengthDays = qint64(10),
        .focusFactor = 0.85,
        .velocityWindowIterations = qint64(3),
        .doneStatuses = QStringLiteral("Done,Closed,Merged"),
    };
    writes_.upsert(database_.planningConfig(), std::move(config));
    report_ << (QStringLiteral("  Created planning config"));
}

}  // namespace kestrune
