// The tile and the capacity indicator in QML, offscreen: the painted ring and its value as a screen
// reader reads it, the border and banner, the tap target, and the capacity chip or hint from the
// team's capacity summary.
#include "core/theme/theme.h"
#include "features/planning/presentation/capacity_providers.h"
#include "features/planning/presentation/screens/milestone_tile_list_model.h"
#include "features/planning/presentation/widgets/milestone_capacity_view_model.h"
#include "features/planning/presentation/widgets/milestone_progress_tile_view_model.h"
#include "support/fixed_clock.h"
#include "support/milestone_builders.h"
#include "support/screen/screen_harness.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QCoreApplication>
#include <QImage>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTest>

namespace kestrune {
namespace {

using test::kDayMs;
using test::localTime;
using test::milestoneOf;
using test::mustIssue;
using test::riskOf;

// Loads the tile and the capacity indicator from their QML resources into a test window and checks
// them by object name, pixel, accessibility interface and simulated mouse. A test builds a
// milestone, wraps it in a view model, loads the screen and waits until an item is shown before it
// reads anything, since the absence of an item proves nothing until the tile is up. Capacity
// figures come from a provider container whose summary is overridden, and commit dates are offsets
// from a fixed clock, so the expected texts stay the same from run to run.
const QUrl kTile(QStringLiteral("qrc:/Kestrune/features/planning/presentation/widgets/MilestoneProgressTile.qml"));
const QUrl
    kIndicator(QStringLiteral("qrc:/Kestrune/features/planning/presentation/widgets/MilestoneCapacityIndicator.qml"));

// Allows 24 steps of difference in each of red, green and blue, which leaves room for antialiased
// edges; alpha is not compared. A channel at 100 matches 124 but not 125.
bool near(QColor a, QColor b)
{
    return std::abs(a.red() - b.red()) <= 24 && std::abs(a.green() - b.green()) <= 24
           && std::abs(a.blue() - b.blue()) <= 24;
}

class MilestoneTileQml : public ::testing::Test {
protected:
    // Declared before the screen, so it is built first and destroyed last, and the time stays
    // fixed for as long as QML is loaded.
    test::FixedClock clock_{localTime(2026, 3, 2, 10)};
    test::ScreenHarness screen_;

    // Looks the colour up in the running theme, so the tests compare with the role and not with a
    // literal that a theme change would break.
    QColor role(const char* name) { return screen_.theme().value(QString::fromLatin1(name)).value<QColor>(); }

    // Takes a point in the item's own coordinates, maps it to the scene and reads that pixel from
    // a fresh grab of the window. Scene points serve directly as image pixels, which holds at a
    // device pixel ratio of 1. A missing item gives an invalid colour.
    QColor pixelAt(const QString& item, QPointF at)
    {
        QQuickItem* found = screen_.find(item);
        if (!found)
            return {};
        const QImage image = screen_.window()->grabWindow();
        const QPoint p = found->mapToScene(at).toPoint();
        return image.pixelColor(p);
    }
};

TEST_F(MilestoneTileQml, TheRingIsPaintedClockwiseFromTwelve)
{
    // Half the Must points closed: the arc covers the right half, the track shows on the left.
    const MilestoneEntity half = milestoneOf("m1", "Half", MilestoneState::active, {},
                                             {mustIssue(5, IssueState::closed, 1), mustIssue(5, IssueState::open, 2)});
    // The null container and the empty callback stand for no capacity source and no tap action, as
    // this test looks at neither.
    MilestoneProgressTileViewModel vm(half, nullptr, {});
    ASSERT_TRUE(screen_.loadScreen(kTile, &vm, QSize(480, 160)));
    ASSERT_TRUE(screen_.waitUntil([&] { return screen_.isShown("milestoneTile.ring.arc"); }));
    EXPECT_EQ(screen_.text("milestoneTile.ring.label"), "50%");

    QQuickItem* arc = screen_.find("milestoneTile.ring.arc");
    const double w = arc->width();
    // The sample points below are offsets that suit a ring 60 wide: three pixels in from an edge
    // falls on the stroke, and eight pixels either side of the middle falls just before or after
    // twelve. Another size would move the stroke away from them.
    EXPECT_DOUBLE_EQ(w, 60);
    const QColor primary = role("primary");
    const QColor track = role("surfaceContainerHighest");
    EXPECT_TRUE(near(pixelAt("milestoneTile.ring.arc", {w - 3, w / 2}), primary));  // three o'clock
    EXPECT_TRUE(near(pixelAt("milestoneTile.ring.arc", {w / 2 + 8, 3}), primary));  // just after twelve
    EXPECT_TRUE(near(pixelAt("milestoneTile.ring.arc", {3, w / 2}), track));        // nine o'clock
    EXPECT_TRUE(near(pixelAt("milestoneTile.ring.arc", {w / 2 - 8, 3}), track));    // just before twelve
    // The centre is not painted by either circle.
    EXPECT_FALSE(near(pixelAt("milestoneTile.ring.arc", {w / 2 - 20, w / 2 - 20}), primary));
}

// To a screen reader the ring is a progress bar whose value is the percent the ring shows.
TEST_F(MilestoneTileQml, TheRingHandsAScreenReaderItsPercent)
{
    // One closed point out of three is 33.3 percent, so the label and the accessible value must
    // both drop the fraction and agree on 33.
    const MilestoneEntity third = milestoneOf("m1", "Third", MilestoneState::active, {},
                                              {mustIssue(1, IssueState::closed, 1), mustIssue(2, IssueState::open, 2)});
    MilestoneProgressTileViewModel vm(third, nullptr, {});
    ASSERT_TRUE(screen_.loadScreen(kTile, &vm, QSize(480, 160)));
    ASSERT_TRUE(screen_.waitUntil([&] { return screen_.isShown("milestoneTile.ring.arc"); }));
    EXPECT_EQ(screen_.text("milestoneTile.ring.label"), "33%");

    QAccessibleInterface* ring = QAccessible::queryAccessibleInterface(screen_.find("milestoneTile.ring"));
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->role(), QAccessible::ProgressBar);
    EXPECT_EQ(ring->text(QAccessible::Name), "Must progress");
    // The value interface is what lets a screen reader ask for the number and its range; a
    // progress bar role alone would announce no figure.
    QAccessibleValueInterface* value = ring->valueInterface();
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->currentValue().toInt(), 33);
    EXPECT_EQ(value->minimumValue().toInt(), 0);
    EXPECT_EQ(value->maximumValue().toInt(), 100);
}

TEST_F(MilestoneTileQml, CriticalAndWarningTilesCarryABorderAndABanner)
{
    const MilestoneEntity critical = milestoneOf("m1", "Critical", MilestoneState::active, {}, {},
                                                 {riskOf(SlippageRiskSeverity::error, "Over capacity by 12 points")});
    MilestoneProgressTileViewModel vm(critical, nullptr, {});
    ASSERT_TRUE(screen_.loadScreen(kTile, &vm, QSize(480, 200)));
    ASSERT_TRUE(screen_.waitUntil([&] { return screen_.isShown("milestoneTile.banner"); }));
    EXPECT_EQ(screen_.text("milestoneTile.bannerText"), "Over capacity by 12 points");
    EXPECT_TRUE(screen_.isShown("milestoneTile.border"));
    // A rectangle's border is a grouped property, an object of its own, so its colour is reached
    // in two steps: first the border object, then that object's color property.
    EXPECT_EQ(
        screen_.find("milestoneTile.border")->property("border").value<QObject*>()->property("color").value<QColor>(),
        role("error"));

    const MilestoneEntity warned = milestoneOf("m2", "Warned", MilestoneState::active, {}, {},
                                               {riskOf(SlippageRiskSeverity::warning, "Velocity dropping")});
    MilestoneProgressTileViewModel warning(warned, nullptr, {});
    ASSERT_TRUE(screen_.loadScreen(kTile, &warning, QSize(480, 200)));
    ASSERT_TRUE(screen_.waitUntil([&] { return screen_.isShown("milestoneTile.banner"); }));
    // The warning banner has a fixed orange, compared exactly, while the critical border above is
    // compared with a theme role.
    EXPECT_EQ(screen_.find("milestoneTile.banner")->property("color").value<QColor>(), QColor(0xFF, 0x98, 0x00));
    EXPECT_EQ(screen_.text("milestoneTile.bannerText"), "Velocity dropping");

    MilestoneProgressTileViewModel plain(milestoneOf("m3", "Plain"), nullptr, {});
    ASSERT_TRUE(screen_.loadScreen(kTile, &plain, QSize(480, 200)));
    // The title is waited for first: the two checks for absence below would also pass on a tile
    // that has not loaded yet.
    ASSERT_TRUE(screen_.waitUntil([&] { return screen_.isShown("milestoneTile.title"); }));
    EXPECT_FALSE(screen_.isShown("milestoneTile.banner"));
    EXPECT_FALSE(screen_.isShown("milestoneTile.border"));
}

// A list's row changes in place: the tile gets the milestone's new view model, and a banner that
// goes leaves no room behind.
TEST_F(MilestoneTileQml, ATileWhoseAlertClearsLosesItsBannersRoom)
{
    MilestoneProgressTileViewModel critical(
        milestoneOf("m1", "Tile", MilestoneState::active, {}, {},
                    {riskOf(SlippageRiskSeverity::error, "Over capacity by 12 points")}),
        nullptr, {});
    MilestoneProgressTileViewModel plain(milestoneOf("m1", "Tile"), nullptr, {});
    // Starts without the banner, so the height taken next is the plain tile's own and can be
    // compared once the banner has come and gone.
    ASSERT_TRUE(screen_.loadScreen(kTile, &plain, QSize(480, 200)));
    ASSERT_TRUE(screen_.waitUntil([&] { return screen_.isShown("milestoneTile.title"); }));
    QQuickItem* tile = screen_.find("milestoneTile");
    const double plainHeight = tile->implicitHeight();

    // The same tile object is handed another view model, the way a reused list row is, instead of
    // loading the screen again. The value goes in as a QObject pointer, the form a QML object
    // property takes.
    tile->setProperty("viewModel", QVariant::fromValue<QObject*>(&critical));
    ASSERT_TRUE(screen_.waitUntil([&] { return screen_.isShown("milestoneTile.banner"); }));
    // The main row moves down when the banner stands above it; after the swap back it must return
    // to exactly 0 and the tile to its first height.
    EXPECT_GT(screen_.find("milestoneTile.main")->y(), 0);
    tile->setProperty("viewModel", QVariant::fromValue<QObject*>(&plain));
    ASSERT_TRUE(screen_.waitUntil([&] { return !screen_.isShown("milestoneTile.banner"); }));
    EXPECT_EQ(screen_.find("milestoneTile.main")->y(), 0);
    EXPECT_EQ(tile->implicitHeight(), plainHeight);
}

// A list sizes each row from its tile as soon as it is made: a tile that reads as empty until it is
// positioned makes the list fill its view with far more tiles than it shows.
TEST_F(MilestoneTileQml, ATileKnowsItsHeightWhenItIsMade)
{
    // Runs once without risks and once with an error, so the height is checked both with and
    // without a banner.
    for (const QList<SlippageRiskEntity>& risks :
         {QList<SlippageRiskEntity>{}, QList{riskOf(SlippageRiskSeverity::error, "Over capacity by 12 points")}}) {
        MilestoneProgressTileViewModel vm(milestoneOf("m1", "Tile", MilestoneState::active, {}, {}, risks), nullptr,
                                          {});
        ASSERT_TRUE(screen_.loadScreen(kTile, &vm, QSize(480, 200)));
        QQuickItem* shown = screen_.find("milestoneTile");
        ASSERT_TRUE(shown);
        ASSERT_TRUE(screen_.waitUntil([&] { return screen_.isShown("milestoneTile.title"); }));
        // The height of a tile that has been shown and laid out is the reference for the one made
        // by hand below.
        const double settled = shown->implicitHeight();
        EXPECT_GT(settled, 60);

        QQmlComponent component(qmlEngine(shown), kTile);
        // Creation is split in two so that properties can be set before bindings are completed, as
        // a view does for its delegates. The caller owns the object that beginCreate returns,
        // hence the unique_ptr.
        std::unique_ptr<QObject> made(component.beginCreate(qmlContext(shown)));
        ASSERT_TRUE(made) << component.errorString().toStdString();
        // Initial properties have to be set between beginCreate and completeCreate; a required
        // property that is still unset at completion is an error.
        component.setInitialProperties(made.get(), {{QStringLiteral("viewModel"), QVariant::fromValue<QObject*>(&vm)}});
        // Same width as the shown tile, so that any text that wraps does so at the same place and
        // the heights are comparable.
        made->setProperty("width", 480);
        component.completeCreate();
        // No event loop runs between completion and this read, so a height that settles in a later
        // layout pass would fail here.
        EXPECT_EQ(made->property("implicitHeight").toDouble(), settled);
    }
}

TEST_F(MilestoneTileQml, TheBlockedCountIsMadeOnlyWithBlockedIssues)
{
    for (const bool blocked : {true, false}) {
        SCOPED_TRACE(blocked);
        MilestoneProgressTileViewModel vm(
            milestoneOf("m1", "Tile", MilestoneState::active, {}, {mustIssue(3, IssueState::open, 1, blocked)}),
            nullptr, {});
        ASSERT_TRUE(screen_.loadScreen(kTile, &vm, QSize(480, 200)));
        ASSERT_TRUE(screen_.waitUntil([&] { return screen_.isShown("milestoneTile.title"); }));
        // Looks for the item itself and not for its visibility: without blocked issues it must not
        // have been created.
        EXPECT_EQ(screen_.find("milestoneTile.blocked") != nullptr, blocked);
    }
}

TEST_F(MilestoneTileQml, OnlyTheMainRowIsATapTarget)
{
    int taps = 0;
    // An at-risk milestone without risks still gets a critical banner, reading "At risk", so there
    // is a banner to click.
    const MilestoneEntity critical = milestoneOf("m1", "Critical", MilestoneState::atRisk);
    MilestoneProgressTileViewModel vm(critical, nullptr, [&] { ++taps; });
    ASSERT_TRUE(screen_.loadScreen(kTile, &vm, QSize(480, 200)));
    screen_.click("milestoneTile.banner");
    EXPECT_EQ(taps, 0);
    // This tap shows that the callback is connected, so the zero after the banner click means that
    // the banner ignores taps.
    screen_.click("milestoneTile.title");
    EXPECT_EQ(taps, 1);
}

TEST_F(MilestoneTileQml, TheCapacityChipNeedsACommitDateAndCapacityHistory)
{
    // Everything but the number of completed snapshots is the same for both containers, so that
    // number alone decides between chip and hint.
    const auto withSummary = [](qint64 snapshots) {
        std::vector<ProviderOverride> overrides;
        overrides.push_back(capacitySummaryProvider.overrideWithValue(CapacitySummary(
            {.activeMemberCount = 2, .totalFte = 2.0, .pointsPerFteDay = 2.0, .completedSnapshotCount = snapshots})));
        return overrides;
    };
    QList<IssueReferenceEntity> refs{mustIssue(8, IssueState::closed, 1), mustIssue(12, IssueState::open, 2)};
    // Monday 10:00 to the next Monday 10:00: five weekdays.
    const MilestoneEntity dated =
        milestoneOf("m1", "Dated", MilestoneState::active, clock_.now().addMSecs(7 * kDayMs), refs);

    // Handed over by pointer and declared before the view model, so the container is destroyed
    // after it.
    ProviderContainer demo(withSummary(3));
    MilestoneProgressTileViewModel vm(dated, &demo, {});
    ASSERT_NE(vm.capacity(), nullptr);
    ASSERT_TRUE(screen_.loadScreen(kTile, &vm, QSize(480, 200)));
    ASSERT_TRUE(screen_.waitUntil([&] { return screen_.isShown("milestoneTile.capacity.chipText"); }));
    // Two FTE over five weekdays give 10.0 FTE-days. The 12 open points at 2 points per FTE-day
    // need 6.0, and 71% matches 6.0 against 85% of the ten, 8.5: 70.6, rounded up.
    EXPECT_EQ(screen_.text("milestoneTile.capacity.chipText"), QString::fromUtf8("71% · 10.0 FTE-d"));

    // Outside the demo workspace there are no snapshots: no chip in the tile, the hint in full form.
    ProviderContainer plain(withSummary(0));
    MilestoneProgressTileViewModel other(dated, &plain, {});
    ASSERT_TRUE(screen_.loadScreen(kTile, &other, QSize(480, 200)));
    ASSERT_TRUE(screen_.waitUntil([&] { return screen_.isShown("milestoneTile.title"); }));
    EXPECT_FALSE(screen_.isShown("milestoneTile.capacity.chipText"));
    // The same figures as the dated milestone, given directly: 20 points in total, 8 of them
    // closed, five working days.
    MilestoneCapacityViewModel full(plain, CapacityInputs{20, 8, 5, false, false});
    ASSERT_TRUE(screen_.loadScreen(kIndicator, &full, QSize(480, 200)));
    ASSERT_TRUE(screen_.waitUntil([&] { return screen_.isShown("capacity.hintText"); }));
    EXPECT_EQ(screen_.text("capacity.hintText"), "Configure capacity for estimates");

    // Without a commit date there is no indicator at all.
    MilestoneProgressTileViewModel undated(milestoneOf("m2", "Undated", MilestoneState::active, {}, refs), &demo, {});
    // Uses the container with three snapshots, so the missing commit date alone is the reason for
    // the null.
    EXPECT_EQ(undated.capacity(), nullptr);
}

// A list makes many chips that are never pointed at: a chip's tool tip is made at its first hover,
// and shows and hides with the hover from then on.
TEST_F(MilestoneTileQml, TheChipsToolTipIsMadeAtTheFirstHover)
{
    ProviderContainer container({capacitySummaryProvider.overrideWithValue(CapacitySummary(
        {.activeMemberCount = 2, .totalFte = 2.0, .pointsPerFteDay = 2.0, .completedSnapshotCount = 3}))});
    struct Case {
        const char* name;
        MilestoneState state;
        QList<IssueReferenceEntity> references;
    };
    // Covers both an active milestone with open points and a completed one with none left, since
    // both show a chip that has to create its tip on hover.
    const Case cases[] = {
        {"compact", MilestoneState::active, {mustIssue(8, IssueState::closed, 1), mustIssue(12, IssueState::open, 2)}},
        {"completed", MilestoneState::completed, {mustIssue(8, IssueState::closed, 1)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MilestoneEntity dated =
            milestoneOf("m1", "Dated", c.state, clock_.now().addMSecs(7 * kDayMs), c.references);
        MilestoneProgressTileViewModel vm(dated, &container, {});
        ASSERT_TRUE(screen_.loadScreen(kTile, &vm, QSize(480, 200)));
        ASSERT_TRUE(screen_.waitUntil([&] { return screen_.isShown("milestoneTile.capacity.chipText"); }));
        QQuickItem* chip = screen_.find("milestoneTile.capacity.chip");
        ASSERT_TRUE(chip);
        // The tip must not exist yet. This is asked before the pointer moves, as the hover itself
        // creates it.
        EXPECT_EQ(chip->findChild<QObject*>("milestoneTile.capacity.tip"), nullptr);

        QTest::mouseMove(screen_.window(), chip->mapToScene(QPointF(chip->width() / 2, chip->height() / 2)).toPoint());
        QObject* tip = nullptr;
        // The wait keeps events running so the hover can arrive and the tip can open. The pointer
        // found on the last round stays in tip for the checks that follow.
        ASSERT_TRUE(screen_.waitUntil([&] {
            tip = chip->findChild<QObject*>("milestoneTile.capacity.tip");
            return tip && tip->property("visible").toBool();
        }));
        EXPECT_EQ(tip->property("text").toString(),
                  qobject_cast<MilestoneCapacityViewModel*>(vm.capacity())->tooltip());
        // A corner of the 480 by 200 window, away from the chip. It hides the tip and also leaves
        // the pointer off the chip for the next case, which expects no tip before its own hover.
        QTest::mouseMove(screen_.window(), QPoint(2, 198));
        EXPECT_TRUE(screen_.waitUntil([&] { return !tip->property("visible").toBool(); }));
    }
}

// A view may go on showing a tile after its list has let it go (a row animating out, a page sliding
// away): the tile keeps its view model, with its capacity indicator's, for as long as it shows it,
// and a tap once the list is gone opens nothing.
TEST_F(MilestoneTileQml, AShownTileOutlivesTheListThatMadeIt)
{
    ProviderContainer container({capacitySummaryProvider.overrideWithValue(CapacitySummary(
        {.activeMemberCount = 2, .totalFte = 2.0, .pointsPerFteDay = 2.0, .completedSnapshotCount = 3}))});
    QStringList opened;
    // Held by a unique_ptr so that the test can destroy the list while the screen still shows its
    // tile.
    auto list = std::make_unique<MilestoneTileListModel>(&container, [&](const QString& id) { opened << id; });
    list->setMilestones({milestoneOf("m1", "Dated", MilestoneState::active, clock_.now().addMSecs(7 * kDayMs),
                                     {mustIssue(8, IssueState::closed, 1), mustIssue(12, IssueState::open, 2)})});
    // A QPointer turns null when its object is destroyed, so the test can ask later whether the
    // tile and its capacity are still alive without touching freed memory.
    const QPointer<MilestoneProgressTileViewModel> tile = list->tileAt(0);
    const QPointer<MilestoneCapacityViewModel> capacity = tile->capacity();
    ASSERT_TRUE(screen_.loadScreen(kTile, tile, QSize(480, 200)));
    ASSERT_TRUE(screen_.waitUntil([&] { return screen_.isShown("milestoneTile.capacity.chipText"); }));
    screen_.click("milestoneTile.title");
    EXPECT_EQ(opened, QStringList{"m1"});

    // Both ways of letting go are tried in turn: first the row leaves the list, then the list
    // itself is destroyed.
    list->setMilestones({});
    list.reset();
    // Deletions put off with deleteLater wait for the event loop. Sending them now makes a view
    // model that was merely scheduled for deletion disappear before the checks.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(tile);
    EXPECT_TRUE(capacity);
    EXPECT_EQ(screen_.text("milestoneTile.title"), "Dated");
    EXPECT_EQ(screen_.text("milestoneTile.capacity.chipText"), QString::fromUtf8("71% · 10.0 FTE-d"));
    screen_.click("milestoneTile.title");
    // Still the single entry from the first tap: the second one reached a live tile but must not
    // call back for a list that is gone.
    EXPECT_EQ(opened, QStringList{"m1"});
}

TEST_F(MilestoneTileQml, FullIndicatorOverCapacity)
{
    ProviderContainer container({capacitySummaryProvider.overrideWithValue(CapacitySummary(
        {.activeMemberCount = 2, .totalFte = 2.0, .pointsPerFteDay = 2.0, .completedSnapshotCount = 1}))});
    // With 8 of 20 points closed, 12 remain, and at 2 points per FTE-day they need 6.0 FTE-days.
    // Two FTE over two days give 4.0, of which 85%, or 3.4, fits the expected shortfall of 2.6; at
    // the same rate that is 5.2 points, shown as 5.
    MilestoneCapacityViewModel vm(container, CapacityInputs{20, 8, 2, false, false});
    ASSERT_TRUE(screen_.loadScreen(kIndicator, &vm, QSize(480, 300)));
    ASSERT_TRUE(screen_.waitUntil([&] { return screen_.isShown("capacity.shortfallText"); }));
    EXPECT_EQ(screen_.text("capacity.statusText"), "Over capacity");
    EXPECT_EQ(screen_.text("capacity.shortfallText"), "Need 2.6 more FTE-days, or reduce scope by 5 pts");
    EXPECT_EQ(screen_.text("capacity.remainingMetric.value"), "6.0");
    EXPECT_TRUE(screen_.find("capacity.remainingMetric")->property("highlighted").toBool());
    EXPECT_TRUE(screen_.isShown("capacity.bar.remaining"));
}

}  // namespace
}  // namespace kestrune
