// Velocity from the Project's iterations: which iterations get a snapshot, how planned and
// completed points are counted, the working days behind the velocity, reruns, answers without
// data, and the failures that end a call.
#include "features/planning/data/planning_data_repository.h"
#include "features/planning/data/velocity_service.h"
#include "support/fake_github.h"

#include "platform/async/task.h"
#include "platform/records/errors.h"
#include "support/failure_of.h"
#include "support/fixed_clock.h"
#include "support/log_capture.h"
#include "support/temp_data_folder.h"
#include "support/velocity_builders.h"

#include <gtest/gtest.h>

using namespace kestrune;
using kestrune::test::FakeGitHub;
using kestrune::test::localTime;
using Json = nlohmann::ordered_json;

namespace {

// These tests run a real VelocityService over a PlanningDataRepository and its AppDatabase, with
// only the GitHub side faked. A test registers canned answers under the two request names below,
// starts a sync that blocks until the task ends, then reads the stored snapshots back through the
// repository. Answers have to be registered before the sync that needs them, and one stays in
// force for later requests of that name until it is replaced. The fixture's fixed clock decides
// which iterations count as finished.
const QString kIterations = QStringLiteral("graphql iterations");
const QString kItems = QStringLiteral("graphql items");

Json iteration(const char* id, const char* title, const char* start, Json duration)
{
    // The duration is a Json rather than an int so that a test can pass a malformed one, such as
    // 7.5, through the same builder.
    return Json{{"id", id}, {"title", title}, {"startDate", start}, {"duration", std::move(duration)}};
}

// The Project's fields: one that is not an iteration field, then the iteration field.
Json iterationsAnswer(Json current, Json completed)
{
    // Current and completed iterations travel in two separate lists, and both can hold finished
    // ones, so the tests fill either.
    const Json field{
        {"id", "PVTIF_1"},
        {"name", "Sprint"},
        {"configuration", {{"iterations", std::move(current)}, {"completedIterations", std::move(completed)}}}};
    // The Status field stands first and has no configuration, so a reader that took the first
    // field for the iteration field would find nothing.
    return Json{{"data",
                 {{"node",
                   {{"id", "PVT_1"},
                    {"title", "Roadmap"},
                    {"fields", {{"nodes", Json::array({Json{{"id", "PVTF_1"}, {"name", "Status"}}, field})}}}}}}}};
}

// A number field value.
Json number(const char* field, Json value)
{
    return Json{{"number", std::move(value)}, {"field", {{"name", field}}}};
}

Json item(Json state, Json fieldValues)
{
    // Each built item has the same ids, number and repository, so items differ only in state and
    // field values. Adding up several of them also shows that points are not merged by issue.
    Json content{{"id", "I_1"},
                 {"number", 1},
                 {"title", "Issue"},
                 {"repository", {{"owner", {{"login", "acme"}}}, {"name", "api"}}}};
    // A null state leaves the key out altogether instead of sending a null value.
    if (!state.is_null())
        content["state"] = std::move(state);
    return Json{
        {"id", "PVTI_1"}, {"content", std::move(content)}, {"fieldValues", {{"nodes", std::move(fieldValues)}}}};
}

Json itemsAnswer(Json items)
{
    // The answer carries no paging data, so one request reads the whole list.
    return Json{{"data", {{"node", {{"items", {{"nodes", std::move(items)}}}}}}}};
}

// This field value ties an item to an iteration. It is matched by id, and its place among the
// other field values does not matter.
const Json kInSprint1{{"iterationId", "it-1"}};

class VelocityServiceTest : public ::testing::Test {
protected:
    // A failure inside the task comes out of this call as an exception, which the HttpError check
    // at the end relies on.
    void sync() { async::waitFor(service.syncVelocityFromProject("p1", "PVT_1")); }
    // Tests index this list directly and so depend on its order: in each of them the earlier
    // iteration comes first.
    QList<VelocitySnapshotEntity> snapshots() { return async::waitFor(planning->getVelocitySnapshots("p1")); }

    // Members are built in the order they are declared and destroyed in reverse, so the folder
    // exists before the database is made and outlives it.
    test::TempDataFolder dataFolder;
    // Monday 3 June 2024, local midnight.
    test::FixedClock clock{localTime(2024, 6, 3)};
    test::LogCapture capture;
    std::shared_ptr<AppDatabase> database = std::make_shared<AppDatabase>();
    // The service and the tests share this repository, so snapshots() sees exactly what a sync
    // wrote.
    std::shared_ptr<PlanningDataRepository> planning = std::make_shared<PlanningDataRepository>(database);
    FakeGitHub github;
    int ids = 0;
    // The id source counts up from 1, and each test has its own fixture, so the first new snapshot
    // of a test is always v-1.
    VelocityService service{github.client, planning, [this] { return QStringLiteral("v-%1").arg(++ids); }};
};

}  // namespace

TEST_F(VelocityServiceTest, CountsThePointsOfTheIterationsItemsPerWorkingDay)
{
    // Two weeks from Monday 13 May: 10 working days.
    github.answer(kIterations,
                  iterationsAnswer(Json::array(), Json::array({iteration("it-1", "Sprint 1", "2024-05-13", 14)})));
    // Planned points are 10 + 20 + 10 = 40 and completed points 10 + 20 = 30, with 20.7 cut to 20.
    // Counting the note's 4 points would give 44 planned.
    github.answer(kItems, itemsAnswer(Json::array({
                              item("CLOSED", Json::array({kInSprint1, number("Story Points", 10)})),
                              // Lower case still closes; the fraction goes; any case of "point".
                              item("closed", Json::array({number("points", 20.7), kInSprint1})),
                              item("OPEN", Json::array({kInSprint1, number("POINTS", 10)})),
                              // Not counted: another iteration, an Estimate field, no points at all.
                              item("CLOSED", Json::array({Json{{"iterationId", "it-0"}}, number("Story Points", 5)})),
                              item("CLOSED", Json::array({kInSprint1, number("Estimate", 8)})),
                              item("CLOSED", Json::array({kInSprint1})),
                              // A project note has no content.
                              Json{{"id", "PVTI_9"},
                                   {"content", nullptr},
                                   {"fieldValues", {{"nodes", Json::array({kInSprint1, number("Points", 4)})}}}},
                          })));

    sync();

    const QList<VelocitySnapshotEntity> stored = snapshots();
    ASSERT_EQ(stored.size(), 1);
    const VelocitySnapshotEntity& s = stored.front();
    EXPECT_EQ(s.id(), "v-1");
    EXPECT_EQ(s.planningRepoId(), "p1");
    EXPECT_EQ(s.iterationId(), "it-1");
    EXPECT_EQ(s.iterationName(), "Sprint 1");
    EXPECT_EQ(s.startDate(), localTime(2024, 5, 13));
    // The end is the start plus 14 days, so it is the first moment after the iteration and not its
    // last day.
    EXPECT_EQ(s.endDate(), localTime(2024, 5, 27));
    EXPECT_EQ(s.plannedPoints(), 40);
    EXPECT_EQ(s.completedPoints(), 30);
    // 30 completed points over 10 working days. Dividing the 40 planned points instead would give
    // 4.0.
    EXPECT_DOUBLE_EQ(s.velocity(), 3.0);
}

TEST_F(VelocityServiceTest, OnlyFinishedIterationsGetASnapshotAndAnEmptyOneHasVelocityZero)
{
    // The dates decide, not the list an iteration stands in. Sprint 3 ends on 10 June and is still
    // running; Sprint 2 ends on 3 June, the clock's own time, and is finished although it is
    // listed as current.
    github.answer(kIterations, iterationsAnswer(Json::array({iteration("running", "Sprint 3", "2024-05-27", 14),
                                                             iteration("endsNow", "Sprint 2", "2024-05-20", 14)}),
                                                Json::array({iteration("empty", "Zero", "2024-05-06", 0)})));
    // Both iterations are given this same answer, so each has to pick out its own items by
    // iteration id.
    github.answer(kItems, itemsAnswer(Json::array(
                              {item("CLOSED", Json::array({Json{{"iterationId", "empty"}}, number("Points", 3)})),
                               item("CLOSED", Json::array({Json{{"iterationId", "endsNow"}}, number("Points", 6)}))})));

    sync();

    const QList<VelocitySnapshotEntity> stored = snapshots();
    ASSERT_EQ(stored.size(), 2);
    EXPECT_EQ(stored[0].iterationId(), "empty");
    EXPECT_EQ(stored[0].endDate(), stored[0].startDate());
    EXPECT_EQ(stored[0].completedPoints(), 3);
    // A duration of 0 leaves no working days to divide by, so the velocity is 0 even with 3
    // completed points.
    EXPECT_DOUBLE_EQ(stored[0].velocity(), 0.0);
    // Ends exactly now: finished.
    EXPECT_EQ(stored[1].iterationId(), "endsNow");
    EXPECT_DOUBLE_EQ(stored[1].velocity(), 0.6);
    // One items request per finished iteration.
    EXPECT_EQ(github.count(kItems), 2);
}

TEST_F(VelocityServiceTest, ARerunLeavesOneSnapshotPerIterationWithTheNewFigures)
{
    // This row stands for an earlier sync of it-1. Its name and figures are out of date on
    // purpose, so that each refreshed value can be told from a kept one.
    async::waitFor(planning->upsertVelocitySnapshot(test::velocitySnapshotWith({
        .id = "stored-1",
        .iterationId = "it-1",
        .iterationName = "Old name",
        .plannedPoints = 1,
        .completedPoints = 1,
        .velocity = 0.1,
    })));
    // Sprint 2 runs 7 days from 27 May and ends exactly now, so it gets a snapshot in the first
    // sync although no item belongs to it yet.
    github.answer(kIterations,
                  iterationsAnswer(Json::array(), Json::array({iteration("it-1", "Sprint 1", "2024-05-13", 14),
                                                               iteration("it-2", "Sprint 2", "2024-05-27", 7)})));
    github.answer(kItems, itemsAnswer(Json::array({item("CLOSED", Json::array({kInSprint1, number("Points", 10)}))})));
    sync();
    // The second answer replaces the first. Points of it-1 go from 10 to 20, and it-2 gains 4 open
    // points.
    github.answer(kItems, itemsAnswer(Json::array(
                              {item("CLOSED", Json::array({kInSprint1, number("Points", 20)})),
                               item("OPEN", Json::array({Json{{"iterationId", "it-2"}}, number("Points", 4)}))})));
    sync();

    const QList<VelocitySnapshotEntity> stored = snapshots();
    ASSERT_EQ(stored.size(), 2);
    // The row is found by its iteration and keeps its id while the other values are overwritten.
    EXPECT_EQ(stored[0].id(), "stored-1");
    EXPECT_EQ(stored[0].iterationName(), "Sprint 1");
    EXPECT_EQ(stored[0].startDate(), localTime(2024, 5, 13));
    EXPECT_EQ(stored[0].completedPoints(), 20);
    EXPECT_DOUBLE_EQ(stored[0].velocity(), 2.0);
    // The first generated id went to it-2, and the second sync kept it.
    EXPECT_EQ(stored[1].id(), "v-1");
    EXPECT_EQ(stored[1].plannedPoints(), 4);
    EXPECT_EQ(stored[1].completedPoints(), 0);
}

TEST_F(VelocityServiceTest, AnAnswerWithoutDataOrWithoutAnIterationFieldWritesNothing)
{
    // Data is missing one level deeper from case to case: no data, no node, no fields, and at last
    // fields without an iteration field, among them a bare string that is not even an object.
    const Json cases[] = {
        Json{{"data", nullptr}},
        Json{{"data", nullptr},
             {"errors", Json::array({Json{{"message", "Could not resolve to a node with the global id"}}})}},
        Json{{"data", {{"node", nullptr}}}},
        Json{{"data", {{"node", {{"id", "PVT_1"}}}}}},
        Json{{"data",
              {{"node", {{"fields", {{"nodes", Json::array({Json{{"id", "F"}, {"name", "Status"}}, Json("x")})}}}}}}}},
    };
    for (const Json& answer : cases) {
        SCOPED_TRACE(answer.dump());
        github.answer(kIterations, answer);
        // None of these answers is an error for the caller; an exception here would fail the test.
        sync();
        EXPECT_TRUE(snapshots().isEmpty());
        EXPECT_EQ(github.count(kItems), 0);
    }
    // The captured log spans the whole loop, and this text comes from the second case, the one
    // with an errors list.
    EXPECT_TRUE(capture.anyContains("[Velocity] No iterations read: Could not resolve to a node"));
}

TEST_F(VelocityServiceTest, AFailureEndsTheCallAndKeepsTheSnapshotsWrittenBeforeIt)
{
    struct Case {
        const char* what;
        Json secondIteration;
        Json items;
        int itemsStatus;
    };
    // The good items belong to it-1 only, so in the cases that use them the fault lies in the
    // second iteration alone.
    const Json goodItems = itemsAnswer(Json::array({item("CLOSED", Json::array({kInSprint1, number("Points", 5)}))}));
    const Case cases[] = {
        {"no duration", Json{{"id", "it-2"}, {"title", "Sprint 2"}, {"startDate", "2024-05-20"}}, goodItems, 200},
        {"fractional duration", iteration("it-2", "Sprint 2", "2024-05-20", 7.5), goodItems, 200},
        {"title that is not text", Json{{"id", "it-2"}, {"title", 2}, {"startDate", "2024-05-20"}, {"duration", 7}},
         goodItems, 200},
        {"unreadable start", iteration("it-2", "Sprint 2", "20 May 2024", 7), goodItems, 200},
        {"points that are text", iteration("it-2", "Sprint 2", "2024-05-20", 7),
         itemsAnswer(
             Json::array({item("CLOSED", Json::array({Json{{"iterationId", "it-2"}}, number("Points", "five")}))})),
         200},
        {"points out of range", iteration("it-2", "Sprint 2", "2024-05-20", 7),
         itemsAnswer(
             Json::array({item("CLOSED", Json::array({Json{{"iterationId", "it-2"}}, number("Points", 1e300)}))})),
         200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        github.answer(kIterations,
                      iterationsAnswer(Json::array(), Json::array({iteration("it-1", "Sprint 1", "2024-05-13", 7),
                                                                   c.secondIteration})));
        github.answer(kItems, c.items, c.itemsStatus);
        // Malformed content is expected to fail with TypeError, unlike a refused request, which
        // gives HttpError below.
        test::failureOf<TypeError>(service.syncVelocityFromProject("p1", "PVT_1"));
        if (c.items == goodItems) {
            // The database is shared by the cases, so a size of 1 also shows that writing it-1
            // again updates its row instead of adding another.
            ASSERT_EQ(snapshots().size(), 1);
            EXPECT_EQ(snapshots().front().iterationId(), "it-1");
        }
    }

    // The iterations answer of the last case is still registered and well formed, so the call gets
    // as far as the items request and fails there.
    github.answer(kItems, Json{{"message", "Server Error"}}, 502);
    EXPECT_THROW(sync(), HttpError);
}
