// The demo data generator against a temporary database under a fixed clock: what one run writes,
// that two runs write the same, what clearing removes and keeps, failures, and overlapping runs.
#include "demo_test_support.h"

#include "features/demo/data/demo_data_generator.h"
#include "features/planning/domain/velocity.h"
#include "support/log_capture.h"
#include "support/small_disk.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QSet>

#include <cmath>
#include <cstdio>

using namespace kestrune;
using namespace kestrune::test;

namespace {

// Read at the first use: the test main pins the time zone only after static initialisation.
qint64 nowMs()
{
    // Taken from demoNow() and not from the database's clock. A test that moves db.clock, as the
    // two-run test does, must add its own step to what this returns.
    return demoNow().toMSecsSinceEpoch();
}

// Blocks until the run has finished, so the rows can be read right after the call. A failed run
// comes out of waitFor as an exception. Tests that expect a failure therefore build their own
// generator and wait for generateAll() themselves.
void generate(AppDatabase& database)
{
    // The generator only has to live as long as the run: waitFor returns once the task is done, so
    // the local object outlasts it.
    DemoDataGenerator generator(database);
    async::waitFor(generator.generateAll());
}

// Asked of the database through a static function, without a generator, so the answer comes from
// stored data and not from the state of an earlier run's object.
bool hasDemoData(AppDatabase& database)
{
    return async::waitFor(DemoDataGenerator::hasDemoData(database));
}

// Rows of the user's own that a demo run must leave alone, plus one row of another table that
// names the demo workspace (clearing does not reach it), plus demo rows that a run does not write
// itself (clearing removes them).
void seedOtherRows(DemoDatabase& db)
{
    // The user's rows have ids that end in -user and do not start with demo-. otherRows() tells
    // the two kinds apart by that prefix alone, so a new row of the user's must keep to it.
    db.exec("INSERT INTO workspaces (id, name, created_at) VALUES ('ws-user', 'Mine', 1)");
    db.exec("INSERT INTO repositories (id, workspace_id, github_id, name, full_name, url) "
            "VALUES ('repo-user', 'ws-user', 7, 'r', 'me/r', 'https://example.org/me/r')");
    db.exec("INSERT INTO repo_workstreams (id, workspace_id, repo_owner, repo_name, workstream) "
            "VALUES ('rw-user', 'ws-user', 'me', 'r', 'backend')");
    db.exec("INSERT INTO planning_repositories (id, workspace_id) VALUES ('pr-user', 'ws-user')");
    db.exec(
        "INSERT INTO milestones (id, planning_repo_id, issue_number, title) VALUES ('ms-user', 'pr-user', 1, 'Mine')");
    db.exec("INSERT INTO issue_references (id, milestone_id, section, repo_owner, repo_name, issue_number) "
            "VALUES ('ir-user', 'ms-user', 'must', 'me', 'r', 3)");
    db.exec("INSERT INTO issue_activities (id, issue_reference_id, activity_type, actor_login, activity_date) "
            "VALUES ('ia-user', 'ir-user', 'commit', 'me', 5)");
    db.exec("INSERT INTO slippage_risks (id, milestone_id, risk_type, severity, title, explanation, detected_at) "
            "VALUES ('sr-user', 'ms-user', 'blocked', 'info', 't', 'e', 5)");
    db.exec("INSERT INTO velocity_snapshots (id, planning_repo_id, iteration_id, iteration_name, start_date, end_date) "
            "VALUES ('vs-user', 'pr-user', 'it', 'It', 1, 2)");
    db.exec("INSERT INTO capacity_snapshots (id, planning_repo_id, iteration_id, iteration_name, start_date, end_date) "
            "VALUES ('cs-user', 'pr-user', 'it', 'It', 1, 2)");
    db.exec("INSERT INTO team_members (id, workspace_id, github_login) VALUES ('tm-user', 'ws-user', 'me')");
    db.exec("INSERT INTO team_availability (id, team_member_id, iteration_id, available_days) "
            "VALUES ('ta-user', 'tm-user', 'it', 10)");
    db.exec("INSERT INTO planning_config (id, workspace_id) VALUES ('pc-user', 'ws-user')");
    // The id has no demo- prefix, only the workspace_id names the demo workspace. That workspace
    // does not exist yet here, since the clearing test seeds before its first run.
    db.exec("INSERT INTO insights (id, workspace_id, type, severity, title, explanation, created_at) "
            "VALUES ('in-demo', 'demo-workspace-raviridaz', 'x', 2, 't', 'e', 1)");

    // A run writes demo-ms-1 to demo-ms-6. Number 99 is outside them, so if this row is gone after
    // a run it was cleared, not merely overwritten by a new row with the same id.
    db.exec("INSERT INTO milestones (id, planning_repo_id, issue_number, title) "
            "VALUES ('demo-ms-99', 'demo-planning-repo', 99, 'Left over')");
    // The same idea for the team: a run writes demo-tm-1 to demo-tm-8, so nothing it inserts can
    // replace number 99.
    db.exec("INSERT INTO team_members (id, workspace_id, github_login) "
            "VALUES ('demo-tm-99', 'demo-workspace-raviridaz', 'gone')");
    // The issue reference named here is neither seeded nor written by a run, whose references are
    // called demo-issue-<milestone id>-<position>. A clearing that looked for activities by way of
    // the stored references would miss this row.
    db.exec("INSERT INTO issue_activities (id, issue_reference_id, activity_type, actor_login, activity_date) "
            "VALUES ('demo-activity-stale', 'demo-issue-stale-0', 'commit', 'gone', 5)");
}

// The user's rows, one table after another, as they must look after any demo run.
QList<QList<QStringList>> otherRows(DemoDatabase& db)
{
    // One entry per table, in the order of kDemoTables and also when the table has no user rows.
    // Two results can thus be compared as a whole, and a lost, added or changed row makes them
    // differ.
    QList<QList<QStringList>> all;
    for (const QString& table : kDemoTables) {
        QList<QStringList> rows;
        // A dumped row is a list of "column=value" texts with the text values in quotes. The id
        // has to be the first column for the prefix test to work: "id='ws-user'" is kept,
        // "id='demo-ms-99'" is left out.
        for (const QStringList& row : db.dump(table))
            if (!row.at(0).startsWith("id='demo-"))
                rows << row;
        all << rows;
    }
    return all;
}

// Date columns, which follow now; every other column must not.
const QSet<QString> kDateColumns{"created_at",    "last_synced_at",       "last_parsed_at", "commit_date",
                                 "target_date",   "baseline_captured_at", "start_date",     "end_date",
                                 "activity_date", "detected_at"};

}  // namespace

TEST(DemoDataGenerator, OneRunWritesTheWholeWorkspace)
{
    DemoDatabase db;
    // Set up before the run, because the test compares the complete list of lines from the first
    // to the last.
    LogCapture log;
    generate(db.database);

    // The availability rows are eight members times 13 iterations, 104 in all. That is one
    // iteration more than the 12 velocity and capacity snapshots.
    const struct {
        const char* table;
        qint64 rows;
    } counts[] = {{"workspaces", 1},          {"repositories", 3},           {"repo_workstreams", 3},
                  {"team_members", 8},        {"team_availability", 8 * 13}, {"planning_repositories", 1},
                  {"milestones", 6},          {"issue_references", 35},      {"velocity_snapshots", 12},
                  {"capacity_snapshots", 12}, {"slippage_risks", 4},         {"planning_config", 1}};
    for (const auto& c : counts)
        EXPECT_EQ(db.count(QString("SELECT COUNT(*) FROM ") + c.table), c.rows) << c.table;
    // The split of the 35 references adds up from the six milestones: 4 + 4 + 5 + 5 + 5 + 5 Must
    // lines and 1 + 1 + 1 + 2 + 1 + 1 Stretch lines.
    EXPECT_EQ(db.count("SELECT COUNT(*) FROM issue_references WHERE section = 'must'"), 28);
    EXPECT_EQ(db.count("SELECT COUNT(*) FROM issue_references WHERE section = 'stretch'"), 7);

    // Read from the database instead of being written down here, since the number depends on drawn
    // states and drawn counts per reference. The log line below must then name this same number.
    const qint64 activities = db.count("SELECT COUNT(*) FROM issue_activities");
    EXPECT_GT(activities, 0);
    // The whole list is compared, so the order of the steps and their wording are fixed, and one
    // more line logged during the run would fail the test too.
    EXPECT_EQ(log.lines(),
              (QStringList{"Generating demo data...", "  Created workspace: RaviRidaz",
                           "  Created 3 repositories with workstreams", "  Created 8 team members with availability",
                           "  Created planning repository", "  Created 6 milestones", "  Created 35 issue references",
                           "  Created 12 velocity snapshots", "  Created 12 capacity snapshots",
                           QString("  Created %1 issue activities").arg(activities), "  Created 4 slippage risks",
                           "  Created planning config", "Demo data generation complete!"}));

    // An id without the prefix would make otherRows() take a demo row for one of the user's.
    for (const QString& table : kDemoTables)
        EXPECT_EQ(db.count("SELECT COUNT(*) FROM " + table + " WHERE id NOT LIKE 'demo-%'"), 0) << table.toStdString();
}

TEST(DemoDataGenerator, WorkspaceRepositoriesPlanningRepositoryAndConfiguration)
{
    DemoDatabase db;
    generate(db.database);

    const auto workspace = db.select("SELECT * FROM workspaces").at(0);
    EXPECT_EQ(text(workspace, "id"), "demo-workspace-raviridaz");
    EXPECT_EQ(text(workspace, "name"), "RaviRidaz");
    // Counted in days of fixed length in milliseconds, not in calendar days, so a change of clocks
    // in between does not shift the expected value.
    EXPECT_EQ(integer(workspace, "created_at"), nowMs() - 180 * kDayMs);
    EXPECT_EQ(integer(workspace, "last_synced_at"), nowMs());

    // The GitHub ids are the first three draws of the seed: the run starts its draws here.
    const struct {
        // Listed in the order of the ids as text (analytics, api, mobile), because the rows are
        // read with ORDER BY id and matched by index. One more draw ahead of the repositories
        // would change all three GitHub ids.
        const char* id;
        const char* name;
        qint64 githubId;
        const char* workstream;
    } repositories[] = {{"demo-repo-analytics", "raviridaz-analytics", 763858, "analytics"},
                        {"demo-repo-api", "raviridaz-api", 275413, "backend"},
                        {"demo-repo-mobile", "raviridaz-mobile", 892291, "mobile"}};
    const auto rows = db.select("SELECT * FROM repositories ORDER BY id");
    // A workstream's id is "demo-ws-" followed by its repository's id. Ordering by id therefore
    // gives both queries the same order, and index i means the same repository in each.
    const auto workstreams = db.select("SELECT * FROM repo_workstreams ORDER BY id");
    ASSERT_EQ(rows.size(), 3u);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto& r = rows[i];
        const auto& e = repositories[i];
        EXPECT_EQ(text(r, "id"), e.id);
        EXPECT_EQ(text(r, "workspace_id"), "demo-workspace-raviridaz");
        EXPECT_EQ(integer(r, "github_id"), e.githubId) << e.id;
        EXPECT_EQ(text(r, "name"), e.name);
        EXPECT_EQ(text(r, "full_name"), QString("zezida/") + e.name);
        EXPECT_EQ(text(r, "url"), QString("https://github.com/zezida/") + e.name);
        EXPECT_EQ(text(r, "default_branch"), "main");
        EXPECT_EQ(text(r, "sync_status"), "synced");
        EXPECT_EQ(integer(r, "last_parsed_at"), nowMs());
        EXPECT_TRUE(null(r, "raw_metadata"));

        const auto& w = workstreams[i];
        EXPECT_EQ(text(w, "id"), QString("demo-ws-") + e.id);
        EXPECT_EQ(text(w, "workspace_id"), "demo-workspace-raviridaz");
        EXPECT_EQ(text(w, "repo_owner"), "zezida");
        EXPECT_EQ(text(w, "repo_name"), e.name);
        EXPECT_EQ(text(w, "workstream"), e.workstream);
    }

    const auto planning = db.select("SELECT * FROM planning_repositories").at(0);
    EXPECT_EQ(text(planning, "id"), "demo-planning-repo");
    EXPECT_EQ(text(planning, "workspace_id"), "demo-workspace-raviridaz");
    EXPECT_EQ(text(planning, "owner"), "zezida");
    EXPECT_EQ(text(planning, "name"), "raviridaz-planning");
    EXPECT_EQ(text(planning, "full_name"), "zezida/raviridaz-planning");
    EXPECT_EQ(text(planning, "project_id"), "demo-project-1");
    EXPECT_EQ(text(planning, "repository_id"), "");
    EXPECT_EQ(integer(planning, "last_parsed_at"), nowMs());

    const auto config = db.select("SELECT * FROM planning_config").at(0);
    EXPECT_EQ(text(config, "id"), "demo-config");
    EXPECT_EQ(text(config, "workspace_id"), "demo-workspace-raviridaz");
    // Ten is also the full number of available days of a team member, and the number of weekdays
    // in the 14 days that a sprint's snapshots span.
    EXPECT_EQ(integer(config, "sprint_length_days"), 10);
    // Plain equality is enough for a double here: the value is a constant that is stored and read
    // back, with no arithmetic that could round it.
    EXPECT_EQ(real(config, "focus_factor"), 0.85);
    EXPECT_EQ(integer(config, "velocity_window_iterations"), 3);
    EXPECT_EQ(text(config, "done_statuses"), "Done,Closed,Merged");
}

TEST(DemoDataGenerator, TeamMembersAndAvailability)
{
    DemoDatabase db;
    generate(db.database);

    const struct {
        // Matched by index with rows ordered by id as text. That works while the numbers have one
        // digit: a "demo-tm-10" would sort before "demo-tm-2".
        const char* id;
        const char* login;
        const char* name;
        double fte;
    } team[] = {{"demo-tm-1", "oda-brill", "Oda Brill", 1.0},   {"demo-tm-2", "lev-hartung", "Lev Hartung", 1.0},
                {"demo-tm-3", "wren-soto", "Wren Soto", 1.0},   {"demo-tm-4", "pim-okafor", "Pim Okafor", 1.0},
                {"demo-tm-5", "ines-corvo", "Ines Corvo", 0.8}, {"demo-tm-6", "tamsin-roe", "Tamsin Roe", 1.0},
                {"demo-tm-7", "yusuf-lind", "Yusuf Lind", 0.5}, {"demo-tm-8", "bram-pm", "Bram Vesely", 1.0}};
    const auto members = db.select("SELECT * FROM team_members ORDER BY id");
    ASSERT_EQ(members.size(), 8u);
    const QStringList reasons{"PTO", "Conference", "Training", "Sick leave"};
    int absences = 0;
    for (std::size_t i = 0; i < members.size(); ++i) {
        const auto& m = members[i];
        const auto& e = team[i];
        EXPECT_EQ(text(m, "id"), e.id);
        EXPECT_EQ(text(m, "workspace_id"), "demo-workspace-raviridaz");
        EXPECT_EQ(text(m, "github_login"), e.login);
        EXPECT_EQ(text(m, "display_name"), e.name);
        EXPECT_EQ(text(m, "avatar_url"), QString("https://i.pravatar.cc/150?u=") + e.login);
        EXPECT_EQ(real(m, "default_fte_per_day"), e.fte);
        EXPECT_EQ(integer(m, "is_active"), 1);

        // Iterations 0 to 12, both included. The snapshots stop at iteration 11, which ends at the
        // present moment, so every member also has availability for one iteration after the last
        // snapshot.
        for (int j = 0; j <= 12; ++j) {
            // Fetched one by one by id, since an ordering by text would put iteration 10 ahead of
            // iteration 2.
            const QString id = QString("demo-avail-%1-%2").arg(e.id).arg(j);
            const auto rows = db.select("SELECT * FROM team_availability WHERE id = '" + id + "'");
            // ASSERT and not EXPECT, because rows[0] is read next and must exist.
            ASSERT_EQ(rows.size(), 1u) << id.toStdString();
            const auto& a = rows[0];
            EXPECT_EQ(text(a, "team_member_id"), e.id);
            EXPECT_EQ(text(a, "iteration_id"), QString("demo-sprint-%1").arg(j));
            EXPECT_EQ(real(a, "fte_ratio"), e.fte);
            const qint64 days = integer(a, "available_days");
            // Iteration 6 is a holiday for the whole team, whatever a member's FTE. It is also the
            // sprint with the lowest focus in the snapshots, 0.7, and with only 32 points
            // completed between sprints of 48 and 51.
            if (j == 6) {
                EXPECT_EQ(text(a, "notes"), "Holiday week");
                EXPECT_GE(days, 5);
                EXPECT_LE(days, 7);
            } else if (null(a, "notes")) {
                // The note tells the cases apart: without one the member is there for all ten
                // days, with one the member loses between one and four of them, which leaves 6 to
                // 9.
                EXPECT_EQ(days, 10) << id.toStdString();
            } else {
                ++absences;
                EXPECT_TRUE(reasons.contains(text(a, "notes"))) << id.toStdString();
                EXPECT_GE(days, 6);
                EXPECT_LE(days, 9);
            }
        }
    }
    // About 15 % of 96 rows are absences; none at all would mean the draw is never taken.
    EXPECT_GT(absences, 0);
    // The 96 rows are the 104 without the eight of the holiday iteration. At 15 % some 14 absences
    // are to be expected, so 40 leaves wide room for the seed and still catches a draw that hits
    // far too often.
    EXPECT_LT(absences, 40);
}

TEST(DemoDataGenerator, MilestonesSitAroundNowWithBaselineAndWarnings)
{
    DemoDatabase db;
    generate(db.database);

    const struct {
        const char* id;
        qint64 number;
        const char* title;
        // Days from now, negative in the past. The target is five days after the commit date for
        // the completed milestones and seven days after it for the open ones.
        qint64 commitDays;
        qint64 targetDays;
        const char* state;
        const char* owner;
    } expected[] = {{"demo-ms-1", 1, "M1: Fish Database Foundation", -120, -115, "completed", "oda-brill"},
                    {"demo-ms-2", 2, "M2: Tank Management", -90, -85, "completed", "lev-hartung"},
                    {"demo-ms-3", 3, "M3: Feeding & Care Scheduler", -55, -50, "completed", "wren-soto"},
                    {"demo-ms-4", 4, "M4: Population Tracking MVP", 14, 21, "active", "pim-okafor"},
                    {"demo-ms-5", 5, "M5: Water Quality Intelligence", 35, 42, "atRisk", "tamsin-roe"},
                    {"demo-ms-6", 6, "M6: Multi-tenant Architecture", 70, 77, "active", "oda-brill"}};
    const auto rows = db.select("SELECT * FROM milestones ORDER BY id");
    ASSERT_EQ(rows.size(), 6u);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto& m = rows[i];
        const auto& e = expected[i];
        EXPECT_EQ(text(m, "id"), e.id);
        EXPECT_EQ(text(m, "planning_repo_id"), "demo-planning-repo");
        EXPECT_EQ(integer(m, "issue_number"), e.number);
        EXPECT_EQ(text(m, "title"), e.title);
        EXPECT_EQ(integer(m, "commit_date"), nowMs() + e.commitDays * kDayMs) << e.id;
        EXPECT_EQ(integer(m, "target_date"), nowMs() + e.targetDays * kDayMs) << e.id;
        EXPECT_EQ(text(m, "state"), e.state);
        EXPECT_EQ(text(m, "owner"), e.owner);
        EXPECT_TRUE(null(m, "description"));
        EXPECT_TRUE(null(m, "estimated_start_date"));
        // The baseline is the same for all six milestones and is not counted from their
        // references: demo-ms-1 has 4 Must lines with 29 points, yet its baseline says 5 and 25.
        // Whoever changes the references need not change these values.
        EXPECT_EQ(integer(m, "initial_must_count"), 5);
        EXPECT_EQ(integer(m, "initial_must_points"), 25);
        // Captured 14 days before now, which puts it after the dates of the three completed
        // milestones and before those of the three open ones.
        EXPECT_EQ(integer(m, "baseline_captured_at"), nowMs() - 14 * kDayMs);
        // Only the third milestone carries a warning. The JSON is compared as text, so the order
        // of its keys counts, and the date inside it is fixed wording that does not follow the
        // clock.
        if (QString(e.id) == "demo-ms-3")
            EXPECT_EQ(text(m, "parse_warnings"),
                      R"([{"severity":"info","message":"Original commit date was adjusted from 2024-11-01"}])");
        else
            EXPECT_TRUE(null(m, "parse_warnings")) << e.id;
    }
}

TEST(DemoDataGenerator, IssueReferencesFollowTheMilestoneLines)
{
    DemoDatabase db;
    generate(db.database);

    // M1: the Must lines take positions 0 to 3, the Stretch line position 4.
    const struct {
        // The index in this table is also the position in the reference's id:
        // "demo-issue-demo-ms-1-0" is the first line and "demo-issue-demo-ms-1-4" the Stretch
        // line. Positions of one digit keep ORDER BY id in step with it.
        const char* section;
        const char* repo;
        qint64 number;
        qint64 points;
        const char* title;
    } m1[] = {{"must", "raviridaz-api", 12, 8, "Fish species data model"},
              {"must", "raviridaz-api", 15, 5, "Species lookup API"},
              {"must", "raviridaz-analytics", 8, 13, "Species image classifier"},
              {"must", "raviridaz-mobile", 22, 3, "Basic fish browser"},
              {"stretch", "raviridaz-analytics", 11, 5, "Auto-identification from photos"}};
    const auto rows = db.select("SELECT * FROM issue_references WHERE milestone_id = 'demo-ms-1' ORDER BY id");
    ASSERT_EQ(rows.size(), 5u);
    for (std::size_t p = 0; p < rows.size(); ++p) {
        const auto& r = rows[p];
        EXPECT_EQ(text(r, "id"), QString("demo-issue-demo-ms-1-%1").arg(p));
        EXPECT_EQ(text(r, "section"), m1[p].section);
        EXPECT_EQ(text(r, "repo_owner"), "zezida");
        EXPECT_EQ(text(r, "repo_name"), m1[p].repo);
        EXPECT_EQ(integer(r, "issue_number"), m1[p].number);
        EXPECT_EQ(integer(r, "story_points"), m1[p].points);
        EXPECT_EQ(text(r, "title"), m1[p].title);
    }

    // Per milestone: references, Must and Stretch counts; M4's Stretch follows its five Must lines.
    const struct {
        // The points are those of the Must lines alone. For demo-ms-1 they are 8 + 5 + 13 + 3 =
        // 29, without the 5 of its Stretch line.
        const char* milestone;
        qint64 must;
        qint64 stretch;
        qint64 mustPoints;
    } perMilestone[] = {{"demo-ms-1", 4, 1, 29}, {"demo-ms-2", 4, 1, 24}, {"demo-ms-3", 5, 1, 39},
                        {"demo-ms-4", 5, 2, 39}, {"demo-ms-5", 5, 1, 55}, {"demo-ms-6", 5, 1, 60}};
    for (const auto& e : perMilestone) {
        // The part shared by the three queries, so that each count and the sum look at the same
        // milestone and differ only in the section.
        const QString where = QString(" FROM issue_references WHERE milestone_id = '%1'").arg(e.milestone);
        EXPECT_EQ(db.count("SELECT COUNT(*)" + where + " AND section = 'must'"), e.must) << e.milestone;
        EXPECT_EQ(db.count("SELECT COUNT(*)" + where + " AND section = 'stretch'"), e.stretch) << e.milestone;
        EXPECT_EQ(db.count("SELECT SUM(story_points)" + where + " AND section = 'must'"), e.mustPoints) << e.milestone;
    }
    const auto m4Stretch = db.select(
        "SELECT id FROM issue_references WHERE milestone_id = 'demo-ms-4' AND section = 'stretch' ORDER BY id");
    ASSERT_EQ(m4Stretch.size(), 2u);
    // Positions run on from the Must lines without starting again: five of them take 0 to 4, so
    // the two Stretch lines get 5 and 6.
    EXPECT_EQ(text(m4Stretch[0], "id"), "demo-issue-demo-ms-4-5");
    EXPECT_EQ(text(m4Stretch[1], "id"), "demo-issue-demo-ms-4-6");

    // Completed milestones: closed and never blocked. At risk: open. Active: drawn.
    EXPECT_EQ(
        db.count("SELECT COUNT(*) FROM issue_references WHERE milestone_id IN ('demo-ms-1','demo-ms-2','demo-ms-3') "
                 "AND (state <> 'closed' OR is_blocked <> 0)"),
        0);
    // The drawn state must not reach this milestone: one closed reference in it is already an
    // error, whereas the two active milestones may have both states.
    EXPECT_EQ(db.count("SELECT COUNT(*) FROM issue_references WHERE milestone_id = 'demo-ms-5' AND state <> 'open'"),
              0);
    EXPECT_EQ(db.count("SELECT COUNT(*) FROM issue_references WHERE milestone_id IN ('demo-ms-4','demo-ms-6') "
                       "AND state NOT IN ('open', 'closed')"),
              0);
    // Over all milestones, so it also covers the active ones, where the state is drawn: a
    // reference that was drawn as closed must not be blocked as well.
    EXPECT_EQ(db.count("SELECT COUNT(*) FROM issue_references WHERE state = 'closed' AND is_blocked <> 0"), 0);
}

TEST(DemoDataGenerator, VelocityAndCapacitySnapshots)
{
    DemoDatabase db;
    generate(db.database);

    // The index is the number in demo-sprint-<i>, oldest first. The names count from one, so
    // demo-sprint-0 is called "Sprint 1".
    const struct {
        qint64 planned;
        qint64 completed;
        double focus;
    } sprints[] = {{34, 28, 0.75}, {38, 35, 0.8},  {42, 40, 0.82}, {45, 44, 0.85}, {48, 46, 0.85}, {50, 48, 0.85},
                   {35, 32, 0.7},  {52, 51, 0.88}, {55, 52, 0.85}, {53, 50, 0.85}, {45, 42, 0.78}, {50, 35, 0.85}};
    // Filled in the loop from the oldest sprint to the newest, for the check of the trend at the
    // end of the test.
    QList<VelocitySnapshotEntity> velocities;
    for (int i = 0; i < 12; ++i) {
        // Sprints follow each other without a gap and the last one ends now: sprint 0 starts 12 *
        // 14 = 168 days ago, sprint 11 starts 14 days ago.
        const qint64 start = nowMs() - (12 - i) * 14 * kDayMs;
        // Looked up by id and not by position in an ordered result, where "demo-velocity-10" would
        // come before "demo-velocity-2".
        const auto v =
            db.select(QString("SELECT * FROM velocity_snapshots WHERE id = 'demo-velocity-%1'").arg(i)).at(0);
        EXPECT_EQ(text(v, "planning_repo_id"), "demo-planning-repo");
        EXPECT_EQ(text(v, "iteration_id"), QString("demo-sprint-%1").arg(i));
        EXPECT_EQ(text(v, "iteration_name"), QString("Sprint %1").arg(i + 1));
        EXPECT_EQ(integer(v, "start_date"), start);
        EXPECT_EQ(integer(v, "end_date"), start + 14 * kDayMs);
        EXPECT_EQ(integer(v, "planned_points"), sprints[i].planned);
        EXPECT_EQ(integer(v, "completed_points"), sprints[i].completed);
        // Two calendar weeks are ten weekdays, also across the change of clocks.
        EXPECT_DOUBLE_EQ(real(v, "velocity"), sprints[i].completed / 10.0) << i;
        velocities << VelocitySnapshotEntity({.id = text(v, "id"),
                                              .planningRepoId = QString("demo-planning-repo"),
                                              .iterationId = text(v, "iteration_id"),
                                              .iterationName = text(v, "iteration_name"),
                                              .startDate = QDateTime::fromMSecsSinceEpoch(start),
                                              .endDate = QDateTime::fromMSecsSinceEpoch(start + 14 * kDayMs),
                                              .plannedPoints = sprints[i].planned,
                                              .completedPoints = sprints[i].completed,
                                              .velocity = real(v, "velocity")});

        const auto c =
            db.select(QString("SELECT * FROM capacity_snapshots WHERE id = 'demo-capacity-%1'").arg(i)).at(0);
        EXPECT_EQ(text(c, "iteration_id"), QString("demo-sprint-%1").arg(i));
        EXPECT_EQ(text(c, "iteration_name"), QString("Sprint %1").arg(i + 1));
        EXPECT_EQ(integer(c, "start_date"), start);
        EXPECT_EQ(integer(c, "end_date"), start + 14 * kDayMs);
        EXPECT_EQ(integer(c, "completed_points"), sprints[i].completed);
        EXPECT_EQ(integer(c, "planned_points"), sprints[i].planned);
        const double total = real(c, "total_fte_days");
        // The team's FTE adds up to 7.3 (six members at 1.0, one at 0.8, one at 0.5), which over
        // ten weekdays is 73. Only the sprint's focus scales it; the drawn absences and the
        // holiday week do not enter. The tolerance is there because fractions such as 0.8 are not
        // exact in binary and the order of the sums may show in the last digits.
        EXPECT_NEAR(total, 73.0 * sprints[i].focus, 1e-9) << i;
        // The divisor is the stored total, not the expected one, so this checks that the two
        // columns of the row agree with each other.
        EXPECT_DOUBLE_EQ(real(c, "points_per_fte_day"), sprints[i].completed / total);
        const double done = static_cast<double>(sprints[i].completed);
        const qint64 backend = integer(c, "backend_points");
        const qint64 frontend = integer(c, "frontend_points");
        const qint64 platform = integer(c, "platform_points");
        // Each share is drawn from a range, so only the rounded ends of the range are known. In
        // sprint 0 with 28 points, backend lies between round(9.8) = 10 and round(12.6) = 13,
        // frontend between 8 and 11, and platform between 7 and 10. Rounding keeps the order of
        // values, so a share inside its range cannot round to a number outside these limits. Four
        // roundings of at most half a point each give the tolerance of 2 for the sum below.
        EXPECT_GE(backend, std::llround(0.35 * done));
        EXPECT_LE(backend, std::llround(0.45 * done));
        EXPECT_GE(frontend, std::llround(0.3 * done));
        EXPECT_LE(frontend, std::llround(0.4 * done));
        EXPECT_GE(platform, std::llround(0.25 * done));
        EXPECT_LE(platform, std::llround(0.35 * done));
        // The shares add up to one, so the rounded points miss the total by rounding only.
        EXPECT_LE(std::llabs(backend + frontend + platform + integer(c, "shared_points") - sprints[i].completed), 2);
    }
    EXPECT_DOUBLE_EQ(real(db.select("SELECT * FROM velocity_snapshots WHERE id = 'demo-velocity-0'").at(0), "velocity"),
                     2.8);
    const auto sprint0 = db.select("SELECT * FROM capacity_snapshots WHERE id = 'demo-capacity-0'").at(0);
    // 73 * 0.75 is exactly 54.75, and both factors and the result can be held exactly as a double,
    // so plain equality works here though the loop above needs a tolerance.
    EXPECT_EQ(real(sprint0, "total_fte_days"), 54.75);
    EXPECT_EQ(real(sprint0, "points_per_fte_day"), 28 / 54.75);
    // The last three velocities are 5.0, 4.2 and 3.5. Changing the points of the final sprints can
    // turn this trend around and fail the check.
    EXPECT_TRUE(VelocitySnapshotListExtension::isVelocityDeclining(velocities));
}

TEST(DemoDataGenerator, IssueActivitiesFollowTheActorsPatterns)
{
    DemoDatabase db;
    generate(db.database);

    // The pool of drawn comment texts. They are compared whole, so a changed wording in the
    // generator has to be repeated here letter by letter.
    const QStringList comments{"Looks good! Just one minor suggestion on the error handling.",
                               "Can we add a test case for the edge condition discussed in standup?",
                               "Nice work! This matches the design spec perfectly.",
                               "I think we should consider caching here. Thoughts?",
                               "Left a few comments, nothing blocking.",
                               "LGTM! Great refactoring of the the implementation logic.",
                               "Could you add a brief comment explaining the algorithm?",
                               "This is cleaner than the previous approach. Approved!",
                               "Tested locally and it works as expected.",
                               "One question about the API contract - see inline comment."};
    const QStringList commits{"feat: add %1",
                              "fix: resolve %1 edge case",
                              "refactor: extract %1 logic",
                              "test: add %1 unit tests",
                              "docs: update %1 documentation",
                              "chore: update %1 dependencies",
                              "perf: optimize %1 performance"};
    // Puts the feature into each of the seven templates: with "config" the first becomes "feat:
    // add config".
    auto commitsWith = [&](const QString& feature) {
        QStringList texts;
        for (const QString& t : commits)
            texts << t.arg(feature);
        return texts;
    };
    // These two lists leave out one member of the team, demo-tm-7. Commits by anyone who is not a
    // builder are expected to speak of "config" and not of "fish tracking".
    const QStringList builders{"oda-brill", "lev-hartung", "wren-soto", "pim-okafor", "ines-corvo"};
    const QStringList observers{"tamsin-roe", "bram-pm"};

    // Collected over all references, because a single one may have too few activities to show
    // every type.
    QSet<QString> types;
    for (const SqlRow& reference : db.select("SELECT * FROM issue_references")) {
        const QString referenceId = text(reference, "id");
        // The size of an issue scales its activity, held between half and double: 3 points give
        // 0.6, 5 points give 1.0, and 13 points would give 2.6 but are held at 2.0.
        const double factor = std::clamp(integer(reference, "story_points") / 5.0, 0.5, 2.0);
        const bool closed = text(reference, "state") == "closed";
        // The base count is drawn from 3 to 7, then scaled, and halved for an open reference. A
        // closed one with 8 points has a factor of 1.6 and can have 5, 6, 8, 10 or 11 activities.
        // An open one with 5 points gets 1.5 to 3.5, which rounds to 2, 3 or 4; the set folds the
        // repeated values together.
        QSet<qint64> possibleCounts;
        for (int c = 0; c < 5; ++c)
            possibleCounts << std::llround((c + 3) * factor * (closed ? 1.0 : 0.5));

        const auto activities = db.select("SELECT * FROM issue_activities WHERE issue_reference_id = '" + referenceId
                                          + "' ORDER BY activity_date");
        EXPECT_TRUE(possibleCounts.contains(qint64(activities.size()))) << referenceId.toStdString();
        QSet<QString> ids;
        for (const SqlRow& a : activities) {
            ids << text(a, "id");
            const QString login = text(a, "actor_login");
            const QString type = text(a, "activity_type");
            const QString details = text(a, "details");
            types << type;
            EXPECT_EQ(text(a, "actor_avatar_url"), "https://i.pravatar.cc/150?u=" + login);
            const qint64 ago = nowMs() - integer(a, "activity_date");
            // Activities lie a whole number of days back, from 0 to 89, at the same time of day as
            // now. A negative value would be an activity in the future.
            EXPECT_EQ(ago % kDayMs, 0);
            EXPECT_GE(ago / kDayMs, 0);
            EXPECT_LT(ago / kDayMs, 90);

            // Observers are tested first, whatever the type, so that a commit or a review by one
            // of them fails here and is not accepted by a branch further down.
            if (observers.contains(login)) {
                EXPECT_EQ(type, "comment");
                EXPECT_TRUE(comments.contains(details) || details == "Following up on this") << details.toStdString();
            } else if (type == "commit") {
                const QString feature = builders.contains(login) ? "fish tracking" : "config";
                EXPECT_TRUE(commitsWith(feature).contains(details)) << details.toStdString();
            } else if (type == "comment") {
                // "Following up on this" is accepted from the observers only; a comment by anyone
                // else has to come from the pool.
                EXPECT_TRUE(comments.contains(details)) << details.toStdString();
            } else {
                // The other types have one fixed text each. The ASSERT stops at a type that is not
                // in the map, since fixed.value() would give an empty text for it and the
                // comparison would say little.
                const QMap<QString, QString> fixed{{"approval", "LGTM!"},
                                                   {"review", "Left some suggestions"},
                                                   {"changesRequested", "Please address the security concerns"}};
                ASSERT_TRUE(fixed.contains(type)) << type.toStdString();
                EXPECT_EQ(details, fixed.value(type));
            }
        }
        // Compared as sets, because the rows come ordered by date and the numbers in the ids need
        // not follow the dates. Equality means that the numbers run from 0 to the count less one,
        // with no gap.
        QSet<QString> expectedIds;
        for (std::size_t k = 0; k < activities.size(); ++k)
            expectedIds << QString("demo-activity-%1-%2").arg(referenceId).arg(k);
        EXPECT_EQ(ids, expectedIds);
    }
    // Only these two types are demanded. Approvals, reviews and requested changes are accepted
    // when they are drawn, but the test does not insist on them.
    EXPECT_TRUE(types.contains("commit"));
    EXPECT_TRUE(types.contains("comment"));
}

TEST(DemoDataGenerator, SlippageRisksOfTheOpenMilestones)
{
    DemoDatabase db;
    generate(db.database);

    const struct {
        // In the order of the ids, to match the query by index. The evidence is compared as text,
        // so the order of keys and entries counts. The figures of the capacity risks fit together:
        // 32 points over 10 weekdays are 3.2 a day, about 1.8 times the current 1.8, and 60 points
        // over 25 weekdays are 2.4 a day.
        const char* id;
        const char* milestone;
        const char* type;
        const char* severity;
        const char* title;
        const char* evidence;
    } expected[] = {
        {"demo-risk-demo-ms-4-1", "demo-ms-4", "missingEstimates", "info", "15% of must-have issues lack estimates",
         R"([{"label":"Issues Without Estimates","value":"1"},{"label":"Total Must-Have Issues","value":"5"}])"},
        {"demo-risk-demo-ms-5-1", "demo-ms-5", "capacityExceeded", "error", "Predicted to slip by 8 days",
         R"([{"label":"Remaining Points","value":"32"},{"label":"Weekdays Remaining","value":"10"},)"
         R"({"label":"Current Velocity","value":"1.8 pts/day"},{"label":"Required Velocity","value":"3.2 pts/day"}])"},
        {"demo-risk-demo-ms-5-2", "demo-ms-5", "blocked", "warning", "2 must-have issues blocked",
         R"([{"label":"raviridaz-analytics#38","value":"ML water quality predictor"}])"},
        {"demo-risk-demo-ms-6-1", "demo-ms-6", "capacityExceeded", "info", "Requires 2.4 pts/day to complete on time",
         R"([{"label":"Remaining Points","value":"60"},{"label":"Weekdays Remaining","value":"25"}])"}};
    const auto rows = db.select("SELECT * FROM slippage_risks ORDER BY id");
    ASSERT_EQ(rows.size(), 4u);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(text(rows[i], "id"), expected[i].id);
        EXPECT_EQ(text(rows[i], "milestone_id"), expected[i].milestone);
        EXPECT_EQ(text(rows[i], "risk_type"), expected[i].type);
        EXPECT_EQ(text(rows[i], "severity"), expected[i].severity);
        EXPECT_EQ(text(rows[i], "title"), expected[i].title);
        EXPECT_EQ(text(rows[i], "evidence"), expected[i].evidence);
        EXPECT_EQ(integer(rows[i], "detected_at"), nowMs());
    }
    // The day named in this sentence is part of a fixed text. The explanation is not among the
    // date columns, so the two-run test requires it to stay the same when the clock has moved.
    EXPECT_EQ(text(rows[1], "explanation"),
              "At current velocity of 1.8 pts/day, expected completion is Feb 12. Need 1.8x current velocity to hit "
              "commit date.");
}

TEST(DemoDataGenerator, TwoRunsWriteTheSameRowsAndOnlyTheDatesFollowNow)
{
    DemoDatabase db;
    generate(db.database);
    QList<QList<QStringList>> first;
    for (const QString& table : kDemoTables)
        first << db.dump(table);

    // The same instant: every row and value again.
    generate(db.database);
    // The second run clears and writes again in the same database, so this also shows that the
    // clearing leaves nothing behind that would double a row.
    QList<QList<QStringList>> second;
    for (const QString& table : kDemoTables)
        second << db.dump(table);
    EXPECT_EQ(second, first);

    // Later: the same rows and choices; every date moved by exactly the step of the clock.
    const qint64 shift = 3 * kDayMs + 5 * 3'600'000 + 17;
    // The step is three days, five hours and 17 milliseconds. With such an uneven step, a date
    // that the generator cut to whole days or seconds would not move by exactly the same amount.
    db.clock.set(demoNow().addMSecs(shift));
    generate(db.database);
    for (qsizetype t = 0; t < kDemoTables.size(); ++t) {
        // Read as typed values here, while the first run is kept as texts. The rows must come in
        // the order of the dump, since row r and column c are matched by index.
        const auto rows = db.select("SELECT * FROM " + kDemoTables[t] + " ORDER BY id");
        ASSERT_EQ(qsizetype(rows.size()), first[t].size()) << kDemoTables[t].toStdString();
        for (std::size_t r = 0; r < rows.size(); ++r) {
            for (int c = 0; c < rows[r].size(); ++c) {
                const QString column = rows[r].columnNames().at(c);
                // A text such as "created_at=1000"; everything after the first equals sign is the
                // value.
                const QString was = first[t][qsizetype(r)][c];
                if (kDateColumns.contains(column)) {
                    const qint64 earlier = was.section('=', 1).toLongLong();
                    // std::get throws if the value is not an integer, so each column named in
                    // kDateColumns has to be filled in every demo row. The estimated start of a
                    // milestone is NULL and is therefore not in that set; it is compared as text
                    // like the rest.
                    EXPECT_EQ(std::get<qint64>(rows[r].values().at(c)), earlier + shift) << was.toStdString();
                } else {
                    // Builds the same "column=value" form that the dump uses, so a change of type,
                    // for example from a number to a text in quotes, is noticed as well.
                    EXPECT_EQ(column + "=" + describeSqlValue(rows[r].values().at(c)), was);
                }
            }
        }
    }
}

TEST(DemoDataGenerator, ClearingRemovesDemoRowsOnlyAndHasDemoDataFollows)
{
    DemoDatabase db;
    seedOtherRows(db);
    const auto others = otherRows(db);
    // Leftover milestones, team members, activities and an insight that names the demo workspace
    // do not count as demo data: all of them are stored at this point and the answer is still no.
    EXPECT_FALSE(hasDemoData(db.database));

    generate(db.database);
    EXPECT_TRUE(hasDemoData(db.database));
    // Compared with the state before the run, so the user's rows must have survived both the
    // clearing and the writing, with each value unchanged.
    EXPECT_EQ(otherRows(db), others);
    // Demo rows that the run does not write itself went with the clearing.
    EXPECT_EQ(db.count("SELECT COUNT(*) FROM milestones WHERE id = 'demo-ms-99'"), 0);
    EXPECT_EQ(db.count("SELECT COUNT(*) FROM team_members WHERE id = 'demo-tm-99'"), 0);
    EXPECT_EQ(db.count("SELECT COUNT(*) FROM issue_activities WHERE id = 'demo-activity-stale'"), 0);

    // A run refused right after its clearing takes the clearing back with it: the earlier run's
    // rows stay, each of them.
    QList<QList<QStringList>> before;
    // Complete dumps and not counts: had the clearing stayed and new rows been written, the counts
    // could match by chance.
    for (const QString& table : kDemoTables)
        before << db.dump(table);
    // Fires only for a demo workspace, at the first kind of row a run creates, when the clearing
    // is already done. In SQLite, RAISE(ABORT) undoes the failing statement but leaves the
    // transaction open, so the rows come back only if the generator rolls the transaction back
    // itself.
    db.exec("CREATE TRIGGER refuse_demo BEFORE INSERT ON workspaces WHEN NEW.id LIKE 'demo-%' "
            "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END");
    DemoDataGenerator generator(db.database);
    EXPECT_THROW(async::waitFor(generator.generateAll()), SqliteError);
    QList<QList<QStringList>> after;
    for (const QString& table : kDemoTables)
        after << db.dump(table);
    EXPECT_EQ(after, before);
    EXPECT_EQ(otherRows(db), others);
    EXPECT_EQ(db.count("SELECT COUNT(*) FROM insights WHERE id = 'in-demo'"), 1);
    EXPECT_TRUE(hasDemoData(db.database));
}

TEST(DemoDataGenerator, ARunThatFailsHalfWayLeavesNothingOfItsOwnAndKeepsTheEarlierRun)
{
    DemoDatabase db;
    // Counts all rows of the demo tables. That equals the demo's own rows here, because this test
    // stores none of the user's.
    const auto demoRows = [&] {
        qint64 rows = 0;
        for (const QString& table : kDemoTables)
            rows += db.count("SELECT COUNT(*) FROM " + table);
        return rows;
    };
    db.exec("CREATE TRIGGER refuse_milestone BEFORE INSERT ON milestones "
            "BEGIN SELECT RAISE(ABORT, 'no milestones today'); END");
    // Catches the lines of the failing run. "Generating demo data..." may be among them, which is
    // why the check further down looks only for "Created".
    LogCapture log;
    DemoDataGenerator failing(db.database);
    try {
        async::waitFor(failing.generateAll());
        FAIL() << "the run should fail";
    } catch (const SqliteError& e) {
        // Looks for the trigger's own message, so that a run which failed for some other reason
        // does not pass.
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains("no milestones today")) << e.what();
    }
    // The workspace, repositories and team came before the milestones in the same transaction.
    EXPECT_EQ(demoRows(), 0);
    // Nothing is said to be created that was not.
    EXPECT_TRUE(log.lines().filter("Created").isEmpty()) << log.lines().join("\n").toStdString();

    // The same database is used again on purpose: the next run works only if the failed one has
    // not left its transaction open.
    db.exec("DROP TRIGGER refuse_milestone");
    generate(db.database);
    const qint64 complete = demoRows();
    EXPECT_EQ(db.count("SELECT COUNT(*) FROM issue_references"), 35);

    // A later run that fails keeps what the earlier one stored, every row of it.
    db.exec(
        "CREATE TRIGGER refuse_config BEFORE INSERT ON planning_config BEGIN SELECT RAISE(ABORT, 'no config'); END");
    // The configuration is the last step the log names, so this run fails when the old rows are
    // cleared and nearly all new ones are written. An unchanged count means that both were taken
    // back.
    DemoDataGenerator again(db.database);
    EXPECT_THROW(async::waitFor(again.generateAll()), SqliteError);
    EXPECT_EQ(demoRows(), complete);
    EXPECT_EQ(db.count("SELECT COUNT(*) FROM planning_config"), 1);
}

TEST(DemoDataGenerator, OnAFullDiskTheRunSaysSoAndLeavesNoRow)
{
    // How much a new database takes, measured on an ordinary folder: the disk below holds that
    // and a little more, not the demo's few hundred kilobytes.
    qint64 created = 0;
    {
        DemoDatabase probe;
        // Some query has to run first, so that the database is open and its files are there to be
        // measured. The sizes are read while the probe is still alive, because SQLite normally
        // removes the -wal and -shm files when the last connection closes. A file that does not
        // exist counts as 0.
        probe.exec("SELECT 1");
        for (const char* suffix : {"", "-wal", "-shm"})
            created += QFileInfo(probe.dataFolder.filePath(QStringLiteral("kestrune.sqlite") + suffix)).size();
    }
    // 96 KiB on top of the measured size: enough for opening the database, too little for the rows
    // of a run. If the schema or the demo data changes much in size, this margin may have to
    // change too.
    SmallDisk disk(created + 96 * 1024);
    std::printf("full disk on %s\n", disk.isTmpfs() ? "a tmpfs" : "the SQLITE_FULL double");
    // Has to be set before the database is created, and after the probe is gone. The inner block
    // ends before the override is cleared, so the database is closed while the disk still exists.
    paths::overrideDataDirectory(disk.path());
    {
        FixedClock clock{demoNow()};
        AppDatabase database;
        // Opens the database outside the try block. If even the empty database did not fit, the
        // test would fail here and not be mistaken for the full disk it wants to see.
        async::waitFor(database.selectRaw("SELECT 1"));
        DemoDataGenerator generator(database);
        try {
            async::waitFor(generator.generateAll());
            FAIL() << "the demo should not fit";
        } catch (const SqliteError& e) {
            EXPECT_EQ(e.resultCode(), SQLITE_FULL);
            EXPECT_EQ(e.message(), "The disk is full: the database could not be written");
        }
        // Counted on the same connection and with the disk still full: reading has to go on
        // working after the failed write, and no table may hold part of the run.
        qint64 rows = 0;
        for (const QString& table : kDemoTables) {
            const auto counted = async::waitFor(database.selectRaw("SELECT COUNT(*) FROM " + table));
            rows += std::get<qint64>(counted.at(0).values().at(0));
        }
        EXPECT_EQ(rows, 0);
        EXPECT_FALSE(async::waitFor(DemoDataGenerator::hasDemoData(database)));
    }
    paths::clearDataDirectoryOverride();
}

namespace {
// Waits for one task after the other and hands back both outcomes. Each await has its own try
// block, so a failure of the first does not keep the second from being awaited. The errors are
// references to the caller's variables, which must live until the returned task is done; the tests
// ensure that by blocking in waitFor.
QCoro::Task<> runBoth(QCoro::Task<> first, QCoro::Task<> second, std::exception_ptr& firstError,
                      std::exception_ptr& secondError)
{
    try {
        co_await std::move(first);
    } catch (...) {
        firstError = std::current_exception();
    }
    try {
        co_await std::move(second);
    } catch (...) {
        secondError = std::current_exception();
    }
}
}  // namespace

TEST(DemoDataGenerator, ARunStartedWhileAnotherRunsWaitsForItsOutcome)
{
    // A single run in a database of its own gives the rows to expect. The generator writes the
    // same rows for the same instant, so two overlapping runs must end with exactly these.
    DemoDatabase alone;
    generate(alone.database);
    QList<QList<QStringList>> expected;
    for (const QString& table : kDemoTables)
        expected << alone.dump(table);

    DemoDatabase db;
    LogCapture log;
    // Two separate generators over one database: the second can find the run under way only
    // through something they share, not through a member of its own.
    DemoDataGenerator a(db.database);
    DemoDataGenerator b(db.database);
    std::exception_ptr errorA;
    std::exception_ptr errorB;
    // Both are under way before either is awaited.
    auto first = a.generateAll();
    // Both tasks exist before runBoth awaits the first. Awaiting a's run before calling b would
    // make two runs in a row and test nothing about overlap.
    auto second = b.generateAll();
    async::waitFor(runBoth(std::move(first), std::move(second), errorA, errorB));
    EXPECT_FALSE(errorA);
    EXPECT_FALSE(errorB);
    QList<QList<QStringList>> rows;
    for (const QString& table : kDemoTables)
        rows << db.dump(table);
    EXPECT_EQ(rows, expected);
    // The start line appears once for two calls, so the second did not clear and write again but
    // took over the outcome of the first.
    EXPECT_EQ(log.lines().count("Generating demo data..."), 1);

    // The waiting run shares a failure too; afterwards a new run starts afresh.
    db.exec(
        "CREATE TRIGGER refuse_config BEFORE INSERT ON planning_config BEGIN SELECT RAISE(ABORT, 'no config'); END");
    DemoDataGenerator c(db.database);
    DemoDataGenerator d(db.database);
    // Set back to null so that the two asserts below speak of the failing pair only.
    errorA = errorB = nullptr;
    auto third = c.generateAll();
    auto fourth = d.generateAll();
    async::waitFor(runBoth(std::move(third), std::move(fourth), errorA, errorB));
    ASSERT_TRUE(errorA);
    ASSERT_TRUE(errorB);
    // The texts are compared, since two exception_ptr may hold separate copies of the same
    // failure.
    EXPECT_EQ(async::describe(errorA), async::describe(errorB));
    // With the trigger gone a fresh run must succeed: the failure that was shared is not kept and
    // handed to later callers.
    db.exec("DROP TRIGGER refuse_config");
    generate(db.database);
    EXPECT_EQ(db.count("SELECT COUNT(*) FROM planning_config"), 1);
}

TEST(DemoDataGenerator, OpenWatchesFollowTheRunsWrites)
{
    DemoDatabase db;
    // Declared before the subscription, so it is destroyed after it: the callback writes into this
    // vector as long as the subscription lives.
    std::vector<std::vector<Milestone>> delivered;
    auto subscription =
        db.database.watchMilestonesByPlanningRepo("demo-planning-repo").listen([&](const std::vector<Milestone>& rows) {
            delivered.push_back(rows);
        });
    generate(db.database);
    // The watch runs again once after the run's writes.
    ASSERT_TRUE(test::waitUntil([&] { return !delivered.empty() && delivered.back().size() == 6u; }));
    // Milestones without a commit date first, then by commit date: M1 is the oldest.
    EXPECT_EQ(delivered.back().front().id, "demo-ms-1");

    // The clearing of a second run is raw and tells no watch, so no empty list is delivered; the
    // watch runs again at the run's own writes and ends with all six.
    delivered.clear();
    // The list was emptied just before, so the wait below cannot be satisfied by what the first
    // run delivered.
    generate(db.database);
    ASSERT_TRUE(test::waitUntil([&] { return !delivered.empty() && delivered.back().size() == 6u; }));
    // Looks at every delivery since the second run began, not just the last, because a short empty
    // list in between is what a screen would show as a flicker.
    for (const auto& rows : delivered)
        EXPECT_FALSE(rows.empty());
}
