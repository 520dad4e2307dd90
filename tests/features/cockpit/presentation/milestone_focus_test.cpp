// The milestone focus section's view model over played planning providers: the block by the
// planning repository and the milestones, the critical card and at-risk tile, the tiles and the
// "more" button, the health card and where each control goes.
#include "features/cockpit/presentation/milestone_focus_view_model.h"
#include "focus_fixture.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <stdexcept>

namespace kestrune {
namespace {

using S = SlippageRiskSeverity;
using test::milestoneOf;
using test::riskOf;

// Ids and titles depend only on the position, so lists of different lengths begin with the same
// milestones: those of 5 and 4 share m1 to m4. The checks that tiles are kept rely on this.
QList<MilestoneEntity> plainMilestones(int count)
{
    QList<MilestoneEntity> list;
    for (int i = 1; i <= count; ++i)
        list.append(milestoneOf(QStringLiteral("m%1").arg(i), QStringLiteral("Milestone %1").arg(i)));
    return list;
}

// These tests read the view model straight after each change, with no event loop in between, so a
// change has to reach it synchronously.
class MilestoneFocus : public ::testing::Test {
protected:
    test::FocusFixture f_;
};

TEST_F(MilestoneFocus, BlockFollowsThePlanningRepository)
{
    // Nothing has been fed to the stream yet, which is what Loading stands for.
    MilestoneFocusViewModel vm(f_.container, &f_.router);
    EXPECT_EQ(vm.block(), MilestoneFocusViewModel::Block::Loading);

    f_.repositories->add(std::nullopt);
    EXPECT_EQ(vm.block(), MilestoneFocusViewModel::Block::NoPlanning);
    EXPECT_FALSE(vm.showHealthCard());

    f_.repositories->add(test::planningRepositoryWith());
    EXPECT_EQ(vm.block(), MilestoneFocusViewModel::Block::NoActive);
    EXPECT_FALSE(vm.showHealthCard());

    // The repository is not fed again: a change of the active list alone moves the block from
    // NoActive to Milestones.
    f_.setActive(plainMilestones(1));
    EXPECT_EQ(vm.block(), MilestoneFocusViewModel::Block::Milestones);
    EXPECT_TRUE(vm.showHealthCard());

    f_.repositories->addError(std::make_exception_ptr(std::runtime_error("disk gone")));
    EXPECT_EQ(vm.block(), MilestoneFocusViewModel::Block::Error);
    // A new value after an error clears it, and the active milestone set earlier still counts, so
    // the block goes straight back to Milestones.
    f_.repositories->add(test::planningRepositoryWith());
    EXPECT_EQ(vm.block(), MilestoneFocusViewModel::Block::Milestones);
}

// A change tells only the properties whose values it changed: the tiles and texts of the
// milestones are not evaluated again when only the block turns to the error.
TEST_F(MilestoneFocus, AChangeNotifiesOnlyWhatChanged)
{
    MilestoneFocusViewModel vm(f_.container, &f_.router);
    f_.repositories->add(test::planningRepositoryWith());
    // Four milestones leave one behind the "more" button, so its text is already in use and a
    // fifth milestone has to change it.
    f_.setActive(plainMilestones(4));
    ASSERT_EQ(vm.block(), MilestoneFocusViewModel::Block::Milestones);
    // The spies are attached after the set-up, so the changes that led to the Milestones block are
    // not counted.
    QSignalSpy block(&vm, &MilestoneFocusViewModel::blockChanged),
        error(&vm, &MilestoneFocusViewModel::errorTextChanged),
        healthCard(&vm, &MilestoneFocusViewModel::showHealthCardChanged),
        more(&vm, &MilestoneFocusViewModel::moreTextChanged), tiles(&vm, &MilestoneFocusViewModel::tilesChanged),
        atRisk(&vm, &MilestoneFocusViewModel::showAtRiskChanged);

    f_.repositories->addError(std::make_exception_ptr(std::runtime_error("disk gone")));
    EXPECT_EQ(block.count(), 1);
    EXPECT_EQ(error.count(), 1);
    // Counts cannot be negative, so a sum of 0 means that none of the four signals came. The
    // health card and tiles thus keep their values behind the error.
    EXPECT_EQ(healthCard.count() + more.count() + tiles.count() + atRisk.count(), 0);

    // A fifth milestone: the "more" text, not the block.
    f_.repositories->add(test::planningRepositoryWith());
    // The recovery from the error changes the block and error text again, so these two start
    // afresh. The other spies are not cleared, so the counts checked below for the health card and
    // "more" text cover the recovery too.
    block.clear();
    error.clear();
    f_.setActive(plainMilestones(5));
    EXPECT_EQ(block.count() + error.count() + healthCard.count(), 0);
    EXPECT_EQ(more.count(), 1);
}

TEST_F(MilestoneFocus, AnErrorBeforeAnyValueIsShown)
{
    MilestoneFocusViewModel vm(f_.container, &f_.router);
    // The error is the first thing the stream gives, so the view model has to leave Loading
    // without ever having had a value.
    f_.repositories->addError(std::make_exception_ptr(std::runtime_error("disk gone")));
    EXPECT_EQ(vm.block(), MilestoneFocusViewModel::Block::Error);
    EXPECT_TRUE(vm.errorText().startsWith("Error: ")) << vm.errorText().toStdString();
    EXPECT_TRUE(vm.errorText().contains("disk gone"));
}

TEST_F(MilestoneFocus, ErrorRisksMakeTheCriticalCardAndHideTheAtRiskTile)
{
    f_.repositories->add(test::planningRepositoryWith());
    // The warning is listed before the error, so taking simply the first risk would give the wrong
    // title: the card has to pick by severity.
    const MilestoneEntity first = milestoneOf("m1", "Beta launch", MilestoneState::atRisk, {}, {},
                                              {riskOf(S::warning, "Velocity dropping", "m1"),
                                               riskOf(S::error, "Over capacity", "m1", "Needs 12 more points")});
    const MilestoneEntity second =
        milestoneOf("m2", "GA", MilestoneState::active, {}, {}, {riskOf(S::error, "Past due", "m2")});
    f_.setActive({first, second});
    // The at-risk list is not empty, so the tile's absence below is due to the error risks and not
    // to a lack of milestones.
    f_.setAtRisk({first});
    MilestoneFocusViewModel vm(f_.container, &f_.router);

    EXPECT_TRUE(vm.showCriticalRisks());
    // Error risks are counted across milestones: one from m1 and one from m2 make 2, and the
    // warning is left out. Title, text and destination come from the first of them, on m1.
    EXPECT_EQ(vm.criticalCountText(), "2 Critical Risks");
    EXPECT_EQ(vm.criticalTitle(), "Over capacity");
    EXPECT_EQ(vm.criticalText(), "Beta launch: Needs 12 more points");
    EXPECT_FALSE(vm.showAtRisk());

    vm.openCriticalRisk();
    EXPECT_EQ(f_.router.location(), "/planning/milestone/m1");

    // One error risk alone.
    f_.setActive({second});
    // A single risk is worded without a number.
    EXPECT_EQ(vm.criticalCountText(), "Critical Risk");
}

TEST_F(MilestoneFocus, AtRiskTileWithoutErrorRisks)
{
    f_.repositories->add(test::planningRepositoryWith());
    // A warning is not an error risk, so it makes no critical card and leaves room for the at-risk
    // tile.
    const MilestoneEntity late =
        milestoneOf("m1", "Late", MilestoneState::atRisk, {}, {}, {riskOf(S::warning, "Slow")});
    f_.setActive({late, milestoneOf("m2", "Fine")});
    f_.setAtRisk({late});
    MilestoneFocusViewModel vm(f_.container, &f_.router);
    EXPECT_FALSE(vm.showCriticalRisks());
    EXPECT_TRUE(vm.showAtRisk());
    EXPECT_EQ(vm.atRiskText(), "1 milestone at risk");
    // The same milestone twice counts as 2: the text goes by the length of the list and does not
    // look for duplicates.
    f_.setAtRisk({late, late});
    EXPECT_EQ(vm.atRiskText(), "2 milestones at risk");
    vm.openAtRisk();
    EXPECT_EQ(f_.router.location(), "/planning");
}

TEST_F(MilestoneFocus, ThreeTilesAndTheRestBehindAButton)
{
    f_.repositories->add(test::planningRepositoryWith());
    f_.setActive(plainMilestones(5));
    MilestoneFocusViewModel vm(f_.container, &f_.router);
    ASSERT_EQ(vm.tiles().size(), 3);
    EXPECT_EQ(vm.tiles()[2]->property("title").toString(), "Milestone 3");
    EXPECT_EQ(vm.moreText(), "View 2 more milestones");

    // The tiles are handed out as plain QObject pointers, so the tap is invoked by name, as the
    // title is read by property name.
    QMetaObject::invokeMethod(vm.tiles()[1], "tap");
    EXPECT_EQ(f_.router.location(), "/planning/milestone/m2");
    // A tile's page goes on top of the one already there, making 2 pages, while the "more" button
    // replaces the stack and leaves 1.
    EXPECT_EQ(f_.router.pages().size(), 2);  // pushed
    vm.viewMore();
    EXPECT_EQ(f_.router.location(), "/planning");
    EXPECT_EQ(f_.router.pages().size(), 1);  // gone to

    // Another provider's change, or a new list with the same first milestones, keeps their tiles;
    // a changed milestone gets a new one.
    const QList<QObject*> before = vm.tiles();
    QSignalSpy tilesChanged(&vm, &MilestoneFocusViewModel::tilesChanged);
    f_.setAtRisk(plainMilestones(1));
    f_.setActive(plainMilestones(4));
    // The lists hold pointers, so equality means the very same tile objects and not just tiles
    // with equal content.
    EXPECT_EQ(vm.tiles(), before);
    EXPECT_EQ(tilesChanged.size(), 0);
    f_.setActive({milestoneOf("m1", "Milestone 1"), milestoneOf("m2", "Milestone 2, renamed"),
                  milestoneOf("m3", "Milestone 3"), milestoneOf("m4", "Milestone 4")});
    ASSERT_EQ(vm.tiles().size(), 3);
    EXPECT_EQ(vm.tiles()[0], before[0]);
    // Only the address of the replaced tile is compared. It may be deleted once it is replaced, so
    // before[1] must not be dereferenced from here on.
    EXPECT_NE(vm.tiles()[1], before[1]);
    EXPECT_EQ(vm.tiles()[1]->property("title").toString(), "Milestone 2, renamed");
    EXPECT_EQ(vm.tiles()[2], before[2]);
    // Replacing one tile out of three tells of the list once.
    EXPECT_EQ(tilesChanged.size(), 1);

    f_.setActive(plainMilestones(3));
    EXPECT_EQ(vm.tiles().size(), 3);
    // With exactly three milestones none is left over, and the empty text stands for no button.
    EXPECT_EQ(vm.moreText(), "");
    f_.setActive(plainMilestones(2));
    EXPECT_EQ(vm.tiles().size(), 2);
}

TEST_F(MilestoneFocus, HeaderAndSetUpNavigate)
{
    f_.repositories->add(std::nullopt);
    MilestoneFocusViewModel vm(f_.container, &f_.router);
    vm.setUpPlanning();
    EXPECT_EQ(f_.router.location(), "/planning/setup");
    // The header's link leads to the planning page even when the repository says there is no
    // planning.
    vm.viewAll();
    EXPECT_EQ(f_.router.location(), "/planning");
}

TEST_F(MilestoneFocus, HealthCardKeepsItsExpansionAcrossNewScores)
{
    f_.repositories->add(test::planningRepositoryWith());
    f_.setActive(plainMilestones(1));
    f_.setHealth(test::healthWith(WorkspaceHealthLevel::warning, {test::healthEvidence("Critical risks", "2", -0.15)}));
    MilestoneFocusViewModel vm(f_.container, &f_.router);
    // The pointer is kept to check below that a new score updates this same card. A new card for
    // each score would lose the expansion.
    WorkspaceHealthCardViewModel* card = vm.healthCard();
    EXPECT_EQ(card->levelText(), "Needs Attention");
    card->toggle();
    ASSERT_TRUE(card->expanded());

    f_.setHealth(test::healthWith(
        WorkspaceHealthLevel::critical,
        {test::healthEvidence("Critical risks", "3", -0.3), test::healthEvidence("Velocity", "Stable", 0)},
        QStringLiteral("3 critical risks")));
    EXPECT_EQ(vm.healthCard(), card);
    EXPECT_EQ(card->levelText(), "Critical Issues");
    EXPECT_EQ(card->summary(), "3 critical risks");
    EXPECT_TRUE(card->expanded());
    // Both entries become rows, including the one whose impact is 0.
    EXPECT_EQ(card->evidence()->rowCount(), 2);

    // Without active milestones the card leaves; it comes back folded.
    f_.setActive({});
    // The card object is still used after it stops showing, so hiding must fold it and not destroy
    // it.
    EXPECT_FALSE(vm.showHealthCard());
    f_.setActive(plainMilestones(1));
    EXPECT_FALSE(card->expanded());
}

}  // namespace
}  // namespace kestrune
