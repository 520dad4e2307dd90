// The rules one watch query keeps, one test each: which writes the run on its way already reads,
// when a run may begin, when a patch may be laid over the last result and how it is laid, which
// runs deliver, and what stopping forgets.
#include "core/database/watch_state.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

using namespace kestrune;

namespace {

// The ids become text values in the order given. Order matters where the tests compare key lists,
// since vectors are compared position by position.
std::vector<SqlValue> keys(std::initializer_list<const char*> ids)
{
    std::vector<SqlValue> values;
    for (const char* id : ids)
        values.emplace_back(QString::fromLatin1(id));
    return values;
}

// A started query whose first run is back, so that its last result is at hand.
WatchState settled()
{
    WatchState state;
    state.start();
    WatchState::Run first = state.begin(false);
    // Read before the run is moved into launched(); landed() needs this number to tell which run
    // has come back.
    const quint64 generation = first.generation;
    state.launched(std::move(first), 1);
    // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function that
    // returns void.
    EXPECT_TRUE(state.landed(generation));
    return state;
}

// Begins the owed run and has it on its way, queued after job `queuedJob`.
WatchState::Run launch(WatchState& state, quint64 queuedJob, bool patchable = true)
{
    WatchState::Run run = state.begin(patchable);
    // Passes a copy, so that the caller still gets the run's generation and keys in the returned
    // one.
    state.launched(run, queuedJob);
    return run;
}

}  // namespace

TEST(WatchState, AWriteTheRunOnItsWayReadsAsksForNothingAndAnyOtherAbandonsIt)
{
    // Each case first owes a run that is whole or a patch, launches it after job 10, and then
    // reports a second write while that run is on its way.
    struct Case {
        const char* name;
        std::optional<std::vector<SqlValue>> runReads;  // none: the run reads all of it
        quint64 writeJob;                               // the run began when job 10 was queued last
        std::optional<std::vector<SqlValue>> written;   // none: a write of anything
        bool abandoned;
        std::optional<std::vector<SqlValue>> nextReads;  // after an abandonment; none: all of it
    };
    // The boundary is the job number: a write of job 9 is read by a run queued after job 10, while
    // one of job 10 or 12 is not. A patch must also hold every key written, in whatever order. An
    // abandoned run's rows stay owed: a patch of a and b, overtaken by a write of a and c, is
    // followed by one of a, b and c. An abandoned whole run is followed by another whole one.
    const Case cases[] = {
        {"a whole run queued after the write", std::nullopt, 9, keys({"a"}), false, std::nullopt},
        {"a whole run queued after any write", std::nullopt, 9, std::nullopt, false, std::nullopt},
        {"a whole run queued with the write's result still to come", std::nullopt, 10, keys({"a"}), true, std::nullopt},
        {"a patch of the rows written", keys({"a", "b"}), 9, keys({"b", "a"}), false, std::nullopt},
        {"a patch missing a row written", keys({"a", "b"}), 9, keys({"a", "c"}), true, keys({"a", "b", "c"})},
        {"a patch, and a write of anything", keys({"a", "b"}), 9, std::nullopt, true, std::nullopt},
        {"a patch queued before the write", keys({"a"}), 12, keys({"a"}), true, keys({"a"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WatchState state = settled();
        // This write decides the kind of run launched below: named keys lead to a patch, a null
        // pointer to a whole run.
        if (c.runReads)
            ASSERT_TRUE(state.written(2, &*c.runReads));
        else
            ASSERT_TRUE(state.written(2, nullptr));
        const WatchState::Run run = launch(state, 10);
        ASSERT_EQ(run.whole, !c.runReads.has_value());

        const bool behind = state.written(c.writeJob, c.written ? &*c.written : nullptr);
        EXPECT_EQ(behind, c.abandoned) << "only a write still to be read puts the query behind";
        EXPECT_EQ(state.landed(run.generation), !c.abandoned) << "an abandoned run delivers nothing";
        // Asked only after landed(), because nothing is due while a run is on its way, even an
        // abandoned one.
        EXPECT_EQ(state.due(), c.abandoned);
        if (c.abandoned) {
            const WatchState::Run next = state.begin(true);
            EXPECT_EQ(next.whole, !c.nextReads.has_value());
            if (c.nextReads) {
                EXPECT_EQ(next.keys, *c.nextReads);
            }
        }
    }
}

TEST(WatchState, ARunBeginsOnlyWhenNoneIsOnItsWayAndIsMarkedOnceForTheWritesItOwes)
{
    WatchState state = settled();
    EXPECT_FALSE(state.due()) << "nothing is owed";
    EXPECT_TRUE(state.written(2, nullptr)) << "falling behind marks the query for the flush";
    EXPECT_FALSE(state.written(3, nullptr)) << "it is marked once";
    ASSERT_TRUE(state.due());
    const WatchState::Run first = launch(state, 4);

    // Writes the run does not see: owed, but not begun while it is on its way.
    EXPECT_TRUE(state.written(5, nullptr));
    // False because write 5 has already put the query behind again; the mark is given once per
    // launched run, not once per write.
    EXPECT_FALSE(state.written(6, nullptr));
    EXPECT_FALSE(state.due()) << "the flush must not begin a second run beside the first";
    // The run was queued after job 4, so it cannot have read writes 5 and 6, and its result is
    // dropped.
    EXPECT_FALSE(state.landed(first.generation));
    EXPECT_TRUE(state.due()) << "once it is back, the owed run may begin";

    // Queued after job 7, this run covers both owed writes, so nothing is left to do when it
    // lands.
    const WatchState::Run second = launch(state, 7);
    EXPECT_GT(second.generation, first.generation);
    EXPECT_FALSE(state.due());
    EXPECT_TRUE(state.landed(second.generation)) << "the run after the last write delivers";
    EXPECT_FALSE(state.due());
}

TEST(WatchState, APatchIsLaidOnlyOverResultsThatOnlyRowsInPlaceHaveChangedSince)
{
    // The loop includes its upper bound, so this list holds one key more than a patch may read.
    // Dropping the last gives exactly maxPatchKeys, which tests both sides of the limit.
    std::vector<SqlValue> many;
    for (int i = 0; i <= static_cast<int>(WatchState::maxPatchKeys); ++i)
        many.emplace_back(QString::number(i));
    const std::vector<SqlValue> mostPatched(many.begin(), many.end() - 1);

    struct Case {
        const char* name;
        std::function<void(WatchState&)> writes;
        bool patchable;                              // the query has a patch and its last result is at hand
        std::optional<std::vector<SqlValue>> reads;  // none: all of it
    };
    // The lambdas below capture these lists by reference and pass their addresses on, so the lists
    // must outlive the loop over the cases.
    const std::vector<SqlValue> a = keys({"a"}), b = keys({"b"});
    const Case cases[] = {
        {"rows in place, one of them twice, read once each",
         [&](WatchState& s) {
             s.written(2, &a);
             s.written(3, &b);
             s.written(4, &a);
         },
         true, keys({"a", "b"})},
        {"as many rows as a patch takes", [&](WatchState& s) { s.written(2, &mostPatched); }, true, mostPatched},
        {"more rows than a patch takes", [&](WatchState& s) { s.written(2, &many); }, true, std::nullopt},
        {"no patch or no last result", [&](WatchState& s) { s.written(2, &a); }, false, std::nullopt},
        {"a write of anything, then rows",
         [&](WatchState& s) {
             s.written(2, nullptr);
             s.written(3, &b);
         },
         true, std::nullopt},
        {"rows, then a write of anything",
         [&](WatchState& s) {
             s.written(2, &a);
             s.written(3, nullptr);
         },
         true, std::nullopt},
        {"a run that could not begin",
         [&](WatchState& s) {
             s.written(2, &a);
             // Begun but never launched. begin() has already taken key a, so after failed() a
             // patch of b alone would miss the change to a; a whole run is owed instead.
             s.begin(true);
             s.failed();
             s.written(3, &b);
         },
         true, std::nullopt},
        {"a failed run",
         [&](WatchState& s) {
             s.written(2, &a);
             const WatchState::Run run = launch(s, 3);
             ASSERT_TRUE(s.landed(run.generation));
             // The run came back in its turn, so landed() accepts it, but it brought no result.
             // Without this call the next patch would read only b and leave a stale.
             s.failed();
             s.written(4, &b);
         },
         true, std::nullopt},
        {"a patch after a delivered patch",
         [&](WatchState& s) {
             s.written(2, &a);
             const WatchState::Run run = launch(s, 3);
             ASSERT_TRUE(s.landed(run.generation));
             // The delivered patch has settled a, so only b is owed now.
             s.written(4, &b);
         },
         true, keys({"b"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WatchState state = settled();
        c.writes(state);
        ASSERT_TRUE(state.due());
        const WatchState::Run run = state.begin(c.patchable);
        EXPECT_EQ(run.whole, !c.reads.has_value());
        // A whole run carries no keys, hence the empty list where the case names none.
        EXPECT_EQ(run.keys, c.reads.value_or(std::vector<SqlValue>()));
    }
}

TEST(WatchState, StoppingForgetsWhatIsOwedAndTheRunOnItsWay)
{
    WatchState state = settled();
    const std::vector<SqlValue> a = keys({"a"});
    ASSERT_TRUE(state.written(2, &a));
    const WatchState::Run patch = launch(state, 3);
    ASSERT_FALSE(patch.whole);
    // Job 4 comes after the patch was queued, so at the stop there is both a run on its way and a
    // row owed, and both must be forgotten.
    ASSERT_TRUE(state.written(4, &a));

    state.stop();
    EXPECT_FALSE(state.due());
    EXPECT_FALSE(state.written(5, nullptr)) << "a query without listeners follows no write";
    EXPECT_FALSE(state.landed(patch.generation)) << "a run of a stopped query delivers nothing";

    state.start();
    // launch() allows a patch here, yet the run must be whole: writes made while stopped, such as
    // job 5 above, were not recorded, so the old result is no base for one.
    const WatchState::Run again = launch(state, 6);
    EXPECT_TRUE(again.whole) << "the next listener's run reads all of it";
    EXPECT_TRUE(state.landed(again.generation));
}

TEST(WatchState, RowsReadAgainAreLaidWhereTheyStoodAndARowThatCameToMatchAsksForAWholeRun)
{
    // The keys of the last result, the keys the patch asked for, and those it got back. Each laid
    // row says whether it is taken from the fresh rows (true) or the last ones (false), and at
    // which index there.
    struct Case {
        const char* name;
        std::vector<SqlValue> last;
        std::vector<SqlValue> changed;
        std::vector<SqlValue> fresh;
        std::optional<std::vector<PatchedRow>> laid;
    };
    // In the second case a, b and c keep their places: a is fresh row 1, b is last row 1 and c is
    // fresh row 0. A key asked for but not returned drops out, as a does in the third. A returned
    // key that the last result lacks, such as x, has no known place, so there is no layout at all;
    // that differs from the empty layout of the final case.
    const Case cases[] = {
        {"a changed row in its place", keys({"a", "b", "c"}), keys({"b"}), keys({"b"}),
         std::vector<PatchedRow>{{false, 0}, {true, 0}, {false, 2}}},
        {"rows read again in another order", keys({"a", "b", "c"}), keys({"c", "a"}), keys({"c", "a"}),
         std::vector<PatchedRow>{{true, 1}, {false, 1}, {true, 0}}},
        {"a changed row that no longer matches", keys({"a", "b", "c"}), keys({"a", "b"}), keys({"b"}),
         std::vector<PatchedRow>{{true, 0}, {false, 2}}},
        {"a changed row that has come to match", keys({"a", "b"}), keys({"a", "x"}), keys({"a", "x"}), std::nullopt},
        {"an empty last result", keys({}), keys({"a"}), keys({}), std::vector<PatchedRow>{}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(layOver(c.last, c.changed, c.fresh), c.laid);
    }
}
