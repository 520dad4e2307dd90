// Frames on the display refresh's deadlines: the grid of refreshes driven by a fake clock, and the
// pacer holding a window's update requests until their deadline.
#include "platform/ui/frame_pacing.h"

#include "support/wait_until.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

#include <gtest/gtest.h>

#include <iterator>
#include <vector>

using namespace kestrune;

namespace {

constexpr qint64 kMs = 1'000'000;
constexpr qint64 kInterval = 16'666'667;  // 60 Hz

}  // namespace

TEST(RefreshGrid, AnAnimationStartsEveryFrameOnItsRefreshDeadlineHoweverLateTheWakes)
{
    ui::RefreshGrid grid(kInterval);
    const qint64 origin = 5 * kMs;
    ASSERT_FALSE(grid.ask(origin));
    // Each frame asks for the next 8 ms after it started (its own work and Qt's wait for the update);
    // the wake at the deadline comes up to 6 ms late, as a loaded machine's timers do.
    const qint64 lateness[] = {0, 2 * kMs, 50'000, 6 * kMs, 1 * kMs, 0, 4 * kMs, 300'000};
    qint64 started = origin;
    for (int frame = 1; frame <= 600; ++frame) {
        const std::optional<qint64> deadline = grid.ask(started + 8 * kMs);
        ASSERT_TRUE(deadline) << "frame " << frame;
        // The deadlines stay on the grid: a late frame does not move the ones after it.
        ASSERT_EQ(*deadline, origin + frame * kInterval) << "frame " << frame;
        started = *deadline + lateness[frame % std::size(lateness)];
        ASSERT_FALSE(grid.ask(started)) << "frame " << frame;
    }
}

TEST(RefreshGrid, ChangesEveryTwoMillisecondsDrawOneFramePerRefreshOnItsDeadlines)
{
    // A sync's progress: a change every 2 ms for a second, each asking for a frame; the wake of a
    // held frame comes at its deadline.
    ui::RefreshGrid grid(kInterval);
    std::vector<qint64> starts;
    std::optional<qint64> held;
    for (qint64 now = 0; now < 1000 * kMs; now += 2 * kMs) {
        if (held && *held <= now) {
            ASSERT_FALSE(grid.ask(*held));
            starts.push_back(*held);
            held.reset();
        }
        const std::optional<qint64> deadline = grid.ask(now);
        if (!deadline)
            starts.push_back(now);
        else
            held = deadline;
    }
    ASSERT_EQ(starts.size(), 60u);
    for (size_t i = 0; i < starts.size(); ++i)
        EXPECT_EQ(starts[i], static_cast<qint64>(i) * kInterval) << "frame " << i;
}

TEST(RefreshGrid, AFrameAskedForAfterAPauseStartsAtOnceEarlyInARefreshAndAtTheNextDeadlineLateInIt)
{
    struct Case {
        const char* name;
        qint64 into;  // how far into an interval without a frame it is asked for
        bool atOnce;
    };
    const Case cases[] = {
        {"just after the deadline", 0, true},
        {"early", 3 * kMs, true},
        {"at the half", kInterval / 2, true},
        {"late", 12 * kMs, false},
        {"just before the next deadline", kInterval - 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui::RefreshGrid grid(kInterval);
        ASSERT_FALSE(grid.ask(0));
        const std::optional<qint64> deadline = grid.ask(10 * kInterval + c.into);
        if (c.atOnce) {
            EXPECT_FALSE(deadline);
        } else {
            ASSERT_TRUE(deadline);
            EXPECT_EQ(*deadline, 11 * kInterval);
        }
    }

    // A frame that was held for its interval starts when its wake comes, however late in it.
    ui::RefreshGrid grid(kInterval);
    ASSERT_FALSE(grid.ask(0));
    EXPECT_EQ(grid.ask(5 * kMs), kInterval);
    EXPECT_FALSE(grid.ask(kInterval + 12 * kMs));
}

namespace {

// Counts the update requests that reach the window past the pacer (installed after it, so asked
// after it).
class DeliveredRequests : public QObject {
public:
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::UpdateRequest)
            return false;
        ++count;
        return true;
    }
};

void askForFrame(QObject& window)
{
    QEvent request(QEvent::UpdateRequest);
    QCoreApplication::sendEvent(&window, &request);
}

// Runs the event loop for a while: long past any wake the pacer could have set.
void runEventsFor(int ms)
{
    bool over = false;
    QTimer::singleShot(ms, [&] { over = true; });
    ASSERT_TRUE(test::waitUntil([&] { return over; }));
}

}  // namespace

TEST(FramePacer, HoldsUpdateRequestsUntilTheDeadlineAndDeliversOneThere)
{
    // A window's requests come as events; any object takes them.
    QObject window;
    DeliveredRequests delivered;
    window.installEventFilter(&delivered);
    qint64 now = 0;
    new ui::FramePacer(&window, 1000.0 / 60.0, [&] { return now; });

    askForFrame(window);
    EXPECT_EQ(delivered.count, 1);
    now = 3 * kMs;
    askForFrame(window);
    now = 9 * kMs;
    askForFrame(window);
    EXPECT_EQ(delivered.count, 1);
    now = kInterval;
    ASSERT_TRUE(test::waitUntil([&] { return delivered.count == 2; }));
    runEventsFor(60);
    EXPECT_EQ(delivered.count, 2);

    // A request let through at the deadline before the wake comes leaves nothing for the wake.
    now = kInterval + 3 * kMs;
    askForFrame(window);
    now = 2 * kInterval;
    askForFrame(window);
    EXPECT_EQ(delivered.count, 3);
    runEventsFor(60);
    EXPECT_EQ(delivered.count, 3);
}
