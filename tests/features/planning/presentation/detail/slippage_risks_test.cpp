/*
 * Checks how a milestone's slippage risks are shown, first as a collapsible list and then as
 * single cards. The list tests pass risks to setRisks and read the heading, colour, open state and
 * card order back from one view model, which remembers the user's toggle between calls. The card
 * tests call cardOf and styleOf directly, without a list, and go from a risk's severity, type and
 * evidence to its style, icon, evidence chips and suggested actions. Evidence values are plain
 * strings, so the capacity figures have to be read out of text.
 */
#include "features/planning/presentation/detail/slippage_risk_card.h"
#include "features/planning/presentation/detail/slippage_risk_list_view_model.h"
#include "support/milestone_builders.h"
#include "support/model_changes.h"

#include <gtest/gtest.h>

namespace kestrune::test {
namespace {

// Starts from riskOf and replaces only the type and the evidence, so severity and title stay as
// the builder set them. Without evidence the risk carries an empty list.
SlippageRiskEntity riskWith(SlippageRiskSeverity severity, const QString& title, SlippageRiskType type,
                            QList<Evidence> evidence = {})
{
    return riskOf(severity, title).copyWith({.riskType = type, .evidence = std::move(evidence)});
}

Evidence evidence(const QString& label, const QString& value)
{
    return Evidence({.label = label, .value = value, .details = std::nullopt});
}

// Keeps the row order, so comparing the result with a list of titles checks the sort as well as
// the content.
QStringList titles(const QVariantList& cards)
{
    QStringList list;
    for (const QVariant& card : cards)
        list << card.toMap().value("title").toString();
    return list;
}

TEST(SlippageRiskList, OneWarningIsCollapsedUnderAnOrangeOutline)
{
    SlippageRiskListViewModel list;
    EXPECT_FALSE(list.shown());
    list.setRisks({riskOf(SlippageRiskSeverity::warning, "Slow")}, 0);
    EXPECT_TRUE(list.shown());
    EXPECT_EQ(list.heading(), "1 risk detected");
    EXPECT_FALSE(list.expanded());
    EXPECT_EQ(list.headingColor(), "caution");
    EXPECT_EQ(list.headingIcon(), "warningAmber");
}

TEST(SlippageRiskList, AnErrorOpensItAndSortsTheCardsBySeverity)
{
    SlippageRiskListViewModel list;
    // The severities are mixed on purpose. Errors come first, then warnings, then infos, and equal
    // severities keep the order they came in: E1 stays before E2 and I1 before I2, so the sort has
    // to be stable.
    list.setRisks({riskOf(SlippageRiskSeverity::info, "I1"), riskOf(SlippageRiskSeverity::warning, "W1"),
                   riskOf(SlippageRiskSeverity::error, "E1"), riskOf(SlippageRiskSeverity::info, "I2"),
                   riskOf(SlippageRiskSeverity::error, "E2")},
                  0);
    EXPECT_EQ(list.heading(), "5 risks detected");
    EXPECT_TRUE(list.expanded());
    EXPECT_EQ(list.headingColor(), "error");
    EXPECT_EQ(titles(rowMaps(*list.cards())), QStringList({"E1", "E2", "W1", "I1", "I2"}));
    EXPECT_EQ(rowMaps(*list.cards()).first().toMap().value("chipLabel"), "Critical");
}

TEST(SlippageRiskList, TheUsersChoiceOutlivesASyncUntilTheRisksAreGone)
{
    SlippageRiskListViewModel list;
    list.setRisks({riskOf(SlippageRiskSeverity::error, "E1")}, 0);
    ASSERT_TRUE(list.expanded());
    list.toggle();
    // A sync brings new risks, still with an error: the list stays as the user left it.
    list.setRisks({riskOf(SlippageRiskSeverity::error, "E1 again"), riskOf(SlippageRiskSeverity::info, "I")}, 0);
    EXPECT_FALSE(list.expanded());
    list.toggle();
    list.setRisks({riskOf(SlippageRiskSeverity::warning, "W")}, 0);
    // A lone warning starts collapsed, as the first test shows, so being open here can only come
    // from the user's second toggle.
    EXPECT_TRUE(list.expanded());
    // Without risks the section leaves the page; risks found later open it by their severity again.
    list.setRisks({}, 0);
    EXPECT_FALSE(list.shown());
    list.setRisks({riskOf(SlippageRiskSeverity::warning, "W")}, 0);
    // The same warning that was shown open above is now collapsed: the empty list dropped the
    // user's choice along with the risks.
    EXPECT_FALSE(list.expanded());
}

TEST(SlippageRiskCard, StylesBySeverity)
{
    using risk_card::styleOf;
    EXPECT_EQ(styleOf(SlippageRiskSeverity::error).background, "errorContainer");
    EXPECT_EQ(styleOf(SlippageRiskSeverity::error).foreground, "onErrorContainer");
    EXPECT_EQ(styleOf(SlippageRiskSeverity::error).chipTextColor, "onError");
    EXPECT_EQ(styleOf(SlippageRiskSeverity::warning).background, "cautionContainer");
    EXPECT_EQ(styleOf(SlippageRiskSeverity::warning).foreground, "onCautionContainer");
    EXPECT_EQ(styleOf(SlippageRiskSeverity::warning).chipLabel, "Warning");
    EXPECT_EQ(styleOf(SlippageRiskSeverity::info).chipLabel, "Info");
    EXPECT_EQ(styleOf(SlippageRiskSeverity::info).chipColor, "secondary");
}

TEST(SlippageRiskCard, ShowsTheFirstThreeEvidenceItemsInStoredOrder)
{
    QList<Evidence> five;
    for (int i = 1; i <= 5; ++i)
        five << evidence(QStringLiteral("L%1").arg(i), QString::number(i));
    const risk_card::Card card =
        risk_card::cardOf(riskWith(SlippageRiskSeverity::warning, "Blocked", SlippageRiskType::blocked, five), 0);
    // Stops the test on a wrong size, because the indexed reads below would run past a shorter
    // list.
    ASSERT_EQ(card.evidence.size(), 3);
    EXPECT_EQ(card.evidence[0].label, "L1");
    EXPECT_EQ(card.evidence[2].value, "3");
    // The map handed to the view carries the already shortened evidence, not the risk's five
    // items.
    const QVariantList chips = risk_card::toMap(card).value("evidence").toList();
    EXPECT_EQ(chips.size(), 3);
}

TEST(SlippageRiskCard, APastDueRiskHasNoActions)
{
    const risk_card::Card card =
        risk_card::cardOf(riskWith(SlippageRiskSeverity::error, "Past due", SlippageRiskType::pastDue,
                                   {evidence("Commit Date", "2025-03-07"), evidence("Days Past Due", "4")}),
                          8);
    EXPECT_TRUE(card.actions.isEmpty());
    EXPECT_EQ(card.icon, "eventBusy");
}

TEST(SlippageRiskCard, CapacityActionsInTheirOrder)
{
    // Five weekdays at 2.0 points a day finish 10 of the 21 points, which leaves 11 to cut. Those
    // 11 points take 5.5 more days, rounded up to 6 for the deadline. The velocity arrives with
    // its unit in the text, so the number has to be taken out of "2.0 pts/day".
    const risk_card::Card card =
        risk_card::cardOf(riskWith(SlippageRiskSeverity::error, "Over capacity", SlippageRiskType::capacityExceeded,
                                   {evidence("Remaining Points", "21"), evidence("Weekdays Remaining", "5"),
                                    evidence("Current Velocity", "2.0 pts/day")}),
                          8);
    ASSERT_EQ(card.actions.size(), 3);
    EXPECT_EQ(card.actions[0].title, "Cut 11 points from scope");
    EXPECT_EQ(card.actions[0].icon, "contentCut");
    EXPECT_EQ(card.actions[1].title, "Extend deadline by 6 days");
    EXPECT_EQ(card.actions[1].icon, "calendarEvent");
    EXPECT_EQ(card.actions[2].title, "Move stretch items to next milestone");
    EXPECT_EQ(card.actions[2].icon, "contentCut");
    EXPECT_EQ(card.icon, "speed");
}

}  // namespace
}  // namespace kestrune::test
