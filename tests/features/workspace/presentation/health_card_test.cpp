// The workspace health card: level texts and colours, the signed impacts, and unfolding the
// evidence, in C++ and in QML (offscreen).
#include "core/theme/theme.h"
#include "features/cockpit/presentation/focus_fixture.h"
#include "features/workspace/presentation/widgets/health_card_texts.h"
#include "features/workspace/presentation/widgets/workspace_health_card_view_model.h"
#include "support/model_changes.h"
#include "support/screen/screen_harness.h"

#include <gtest/gtest.h>

#include <limits>

namespace kestrune {
namespace {

// Checks the health card in three layers: the functions that turn an impact or a level into text
// and colour names, the view model that folds the card and feeds its evidence rows, and the QML
// drawn from that view model. Colours leave C++ as names and become real colours through the
// theme, so the first tests compare strings and the screen tests compare QColor values. A screen
// test waits for an item to show before it clicks or reads it.
const QUrl kCard(QStringLiteral("qrc:/Kestrune/features/workspace/presentation/widgets/WorkspaceHealthCard.qml"));

TEST(HealthCardTexts, ImpactBadges)
{
    // The impact is a fraction shown as a whole percentage with its sign, and zero takes the plus.
    // 0.125 is exact in binary, so it gives a true tie at 12.5, which goes to 13, and its negative
    // to -13. NaN shows as zero, and minus infinity stops at a fixed bound instead of overflowing
    // the conversion to a whole number.
    const struct {
        double impact;
        const char* text;
        bool error;
    } cases[] = {
        {0.2, "+20%", false},
        {0.0, "+0%", false},
        {-0.05, "-5%", true},
        {-0.15, "-15%", true},
        {0.125, "+13%", false},  // halves away from zero
        {-0.125, "-13%", true},
        {std::numeric_limits<double>::quiet_NaN(), "+0%", false},
        {-std::numeric_limits<double>::infinity(), "-1000000000000%", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(health_card::impactText(c.impact), c.text) << c.impact;
        // The colour follows the sign alone: zero and NaN count as not negative, however the text
        // is rounded.
        EXPECT_EQ(health_card::impactColors(c.impact).text == "error", c.error) << c.impact;
    }
    EXPECT_EQ(health_card::impactColors(0.2).background, "positivePill");
    EXPECT_EQ(health_card::impactColors(0.2).text, "positiveText");
    EXPECT_EQ(health_card::impactColors(0.0).background, "positivePill");
    EXPECT_EQ(health_card::impactColors(-0.05).background, "errorContainer");
}

TEST(HealthCardTexts, LevelColours)
{
    using L = WorkspaceHealthLevel;
    EXPECT_EQ(health_card::levelText(L::healthy), "All OK");
    EXPECT_EQ(health_card::levelText(L::warning), "Needs Attention");
    EXPECT_EQ(health_card::levelText(L::critical), "Critical Issues");
    struct Case {
        L level;
        const char* background;
        const char* foreground;
        const char* icon;
    } const cases[] = {
        {L::healthy, "positivePanel", "positiveText", "checkCircle"},
        {L::warning, "cautionPanel", "cautionText", "warning"},
        {L::critical, "errorContainer", "onErrorContainer", "error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.icon);
        // These are names for the theme to resolve, not colour values; a misspelt one would still
        // be a valid string here.
        const health_card::HealthColors colors = health_card::healthColors(c.level);
        EXPECT_EQ(colors.background, c.background);
        EXPECT_EQ(colors.foreground, c.foreground);
        EXPECT_EQ(colors.icon, c.icon);
    }
}

TEST(HealthCardViewModel, UnfoldsOnlyWithEvidence)
{
    // With no evidence there is nothing to unfold, so toggle() must leave the card folded instead
    // of opening an empty panel.
    WorkspaceHealthCardViewModel bare(test::healthWith(WorkspaceHealthLevel::healthy, {}));
    bare.toggle();
    EXPECT_FALSE(bare.expanded());
    EXPECT_FALSE(bare.hasEvidence());

    WorkspaceHealthCardViewModel card(
        test::healthWith(WorkspaceHealthLevel::warning, {test::healthEvidence("Blocked", "4", -0.1)}));
    card.toggle();
    EXPECT_TRUE(card.expanded());
    card.toggle();
    EXPECT_FALSE(card.expanded());
}

TEST(HealthCardViewModel, EvidenceRowsFollowANewScoreByLabel)
{
    const auto warning = [](const QList<HealthEvidence>& evidence) {
        return test::healthWith(WorkspaceHealthLevel::warning, evidence);
    };
    WorkspaceHealthCardViewModel card(
        warning({test::healthEvidence("Blocked", "4", -0.1, QStringLiteral("4 blocked issues")),
                 test::healthEvidence("Velocity", "Stable", 0)}));
    // The reference and the change recorder are kept across setScore, so the card has to update
    // this same model in place and not replace it.
    WorkspaceEvidenceListModel& rows = *card.evidence();
    test::ModelChanges changes(rows);
    EXPECT_EQ(test::column(rows, WorkspaceEvidenceListModel::LabelRole), (QStringList{"Blocked", "Velocity"}));
    EXPECT_EQ(test::column(rows, WorkspaceEvidenceListModel::DetailRole), (QStringList{"4 blocked issues", ""}));
    EXPECT_EQ(test::column(rows, WorkspaceEvidenceListModel::ImpactTextRole), (QStringList{"-10%", "+0%"}));

    // "Blocked" is matched by its label, so the new score is a change to row 0 and not a removal
    // and an insertion. Its detail is the same text and stays out of the changed roles; "Velocity"
    // is equal throughout and reports nothing.
    card.setScore(warning({test::healthEvidence("Blocked", "6", -0.2, QStringLiteral("4 blocked issues")),
                           test::healthEvidence("Velocity", "Stable", 0)}));
    EXPECT_EQ(changes.take(), QStringList{"change 0 value,impactText,impact"});
    EXPECT_EQ(test::column(rows, WorkspaceEvidenceListModel::ValueRole), (QStringList{"6", "Stable"}));

    // "Velocity" moves up to row 0 only because the row before it goes, so the removal is all that
    // is told.
    card.setScore(warning({test::healthEvidence("Velocity", "Stable", 0)}));
    EXPECT_EQ(changes.take(), QStringList{"remove 0"});
}

class HealthCardQml : public ::testing::Test {
protected:
    test::ScreenHarness screen_;
};

TEST_F(HealthCardQml, TapUnfoldsTheEvidenceRows)
{
    // One impact above zero, one at zero and one below, so each form of the badge is drawn.
    WorkspaceHealthCardViewModel vm(test::healthWith(
        WorkspaceHealthLevel::warning,
        {test::healthEvidence("Critical risks", "2", 0.2, QStringLiteral("Two milestones carry error risks")),
         test::healthEvidence("Velocity", "Stable", 0), test::healthEvidence("Blocked issues", "3", -0.05)}));
    ASSERT_TRUE(screen_.loadScreen(kCard, &vm, QSize(600, 400)));
    ASSERT_TRUE(screen_.waitUntil([&] { return screen_.isShown("healthCard.level"); }));
    EXPECT_EQ(screen_.text("healthCard.level"), "Needs Attention");
    EXPECT_TRUE(screen_.isShown("healthCard.expandIcon"));
    EXPECT_FALSE(screen_.isShown("healthCard.evidence"));

    screen_.click("healthCard.level");
    // Waits for the last row's badge, so the rows before it can be read without waits of their
    // own.
    ASSERT_TRUE(screen_.waitUntil([&] { return screen_.isShown("healthCard.evidence.2.impact"); }));
    EXPECT_EQ(screen_.text("healthCard.evidence.0.impact.text"), "+20%");
    EXPECT_EQ(screen_.text("healthCard.evidence.1.impact.text"), "+0%");
    EXPECT_EQ(screen_.text("healthCard.evidence.2.impact.text"), "-5%");
    // Ties the colour name from C++ to the colour drawn: a negative impact gives "error", which
    // must be the theme's own value.
    EXPECT_EQ(screen_.find("healthCard.evidence.2.impact.text")->property("color").value<QColor>(),
              screen_.theme().value("error").value<QColor>());

    screen_.click("healthCard.level");
    EXPECT_TRUE(screen_.waitUntil([&] { return !screen_.isShown("healthCard.evidence"); }));
}

TEST_F(HealthCardQml, WithoutEvidenceATapDoesNothing)
{
    WorkspaceHealthCardViewModel vm(
        test::healthWith(WorkspaceHealthLevel::healthy, {}, QStringLiteral("All milestones on track")));
    ASSERT_TRUE(screen_.loadScreen(kCard, &vm, QSize(600, 200)));
    ASSERT_TRUE(screen_.waitUntil([&] { return screen_.isShown("healthCard.summary"); }));
    EXPECT_EQ(screen_.text("healthCard.summary"), "All milestones on track");
    EXPECT_FALSE(screen_.isShown("healthCard.expandIcon"));
    // The tap is checked on both sides: the view model stays folded and no evidence panel appears.
    screen_.click("healthCard.level");
    EXPECT_FALSE(vm.expanded());
    EXPECT_FALSE(screen_.isShown("healthCard.evidence"));
}

TEST_F(HealthCardQml, ColoursFollowANewScore)
{
    WorkspaceHealthCardViewModel vm(test::healthWith(WorkspaceHealthLevel::healthy, {}));
    ASSERT_TRUE(screen_.loadScreen(kCard, &vm, QSize(600, 200)));
    ASSERT_TRUE(screen_.waitUntil([&] { return screen_.isShown("healthCard.box"); }));
    // Healthy uses "positivePanel"; the literal pins the colour that name resolves to in the
    // harness's theme.
    EXPECT_EQ(screen_.find("healthCard.box")->property("color").value<QColor>(), QColor(0xE8, 0xF5, 0xE9));
    vm.setScore(test::healthWith(WorkspaceHealthLevel::critical, {}));
    // Read straight after setScore without a wait: the bindings must follow the change signal at
    // once, with no colour animation in between.
    EXPECT_EQ(screen_.find("healthCard.box")->property("color").value<QColor>(),
              screen_.theme().value("errorContainer").value<QColor>());
    EXPECT_EQ(screen_.find("healthCard.level")->property("color").value<QColor>(),
              screen_.theme().value("onErrorContainer").value<QColor>());
}

}  // namespace
}  // namespace kestrune
