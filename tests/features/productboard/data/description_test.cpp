// The pure parts of the push: the description's figures and limits, the issue line, escaping,
// dates, and where the markers go in an issue body.
#include "push_fixture.h"

#include "features/productboard/domain/productboard_issue_markers.h"
#include "support/productboard_sync_access.h"

using namespace kestrune;
using namespace kestrune::test;

namespace {

using SyncAccess = ProductboardSyncServiceTestAccess;

// Only commits and reviews vary. The other counts stay at zero and both activity times are the
// same, so a role computed from the result can depend on nothing but these two numbers.
ContributorInfo contributor(const QString& login, qint64 commits, qint64 reviews)
{
    const QDateTime at = localTime(2024, 5, 1, 9);
    return ContributorInfo({.login = login,
                            .avatarUrl = std::nullopt,
                            .commits = commits,
                            .comments = 0,
                            .reviews = reviews,
                            .approvals = 0,
                            .changesRequested = 0,
                            .issueReferenceIds = ReferenceIdSet(),
                            .lastActivity = at,
                            .firstActivity = at});
}

// Gives issues 1 to total one point each and closes the first done of them, so issue counts and
// point counts are the same number. A total of 0 returns an empty list.
QList<IssueReferenceEntity> mustWithPoints(qint64 done, qint64 total)
{
    QList<IssueReferenceEntity> references;
    for (qint64 i = 1; i <= total; ++i)
        references << pbReference(i, IssueReferenceSection::must, i <= done ? IssueState::closed : IssueState::open, 1);
    return references;
}

TEST(ProductboardDescription, ProgressIsRoundedHalvesAwayFromZero)
{
    FixedClock clock(localTime(2024, 5, 6, 9));
    struct Case {
        qint64 done, total;
        const char* text;
    };
    // 1 of 8 is 12.5%, which must become 13. Rounding halves to even would give 12, so this case
    // tells the two methods apart. 0 of 0 must give 0% without dividing by zero.
    for (const Case c :
         {Case{2, 8, "2/8 points (25%)"}, Case{1, 8, "1/8 points (13%)"}, Case{1, 3, "1/3 points (33%)"},
          Case{2, 3, "2/3 points (67%)"}, Case{0, 0, "0/0 points (0%)"}, Case{4, 4, "4/4 points (100%)"}}) {
        // No people and no start date are passed, so the points are all that changes from case to
        // case.
        const QString html =
            SyncAccess::buildDescription(pbMilestone(mustWithPoints(c.done, c.total)), {}, std::nullopt);
        EXPECT_TRUE(html.contains(QStringLiteral("<p><b>Progress:</b> ") + c.text + "</p>")) << html.toStdString();
    }
}

TEST(ProductboardDescription, ShowsThreeRisksAndFiveBuildersOrHybridsAtMost)
{
    FixedClock clock(localTime(2024, 5, 6, 9));
    QList<SlippageRiskEntity> risks;
    for (const char* title : {"one", "two", "three", "four", "five"})
        risks << pbRisk(QString::fromUtf8(title));
    // The reviewer comes first on purpose. If the limit of five were applied before reviewers are
    // dropped, rev would use up a place and b4 would be missing from the team line.
    QList<ContributorInfo> people{contributor("rev", 0, 4), contributor("b1", 5, 0), contributor("h1", 1, 3)};
    for (const char* login : {"b2", "b3", "b4", "b5", "b6"})
        people << contributor(QString::fromUtf8(login), 2, 0);
    people << contributor("low", 1, 9);  // commits under a fifth: reviewer only

    const QString html = SyncAccess::buildDescription(pbMilestone({}, std::nullopt, risks), people, {});

    // The list has to close right after the third item, so neither the fourth nor the fifth risk
    // can follow it.
    EXPECT_TRUE(html.contains("<p><b>Risks</b></p><ul><li>one</li><li>two</li><li>three</li></ul>"));
    EXPECT_FALSE(html.contains("four"));
    // With rev and low left out, seven people qualify: b1, h1 and b2 to b6. The first five are
    // named and b5 and b6 are cut. h1 counts because 1 commit out of 4 actions is 25%, above the
    // fifth that low misses with 1 out of 10.
    EXPECT_TRUE(html.contains("<p><b>Team:</b> b1, h1, b2, b3, b4</p>")) << html.toStdString();
    // Without a builder or hybrid there is no team line.
    EXPECT_FALSE(SyncAccess::buildDescription(pbMilestone(), {contributor("rev", 0, 4)}, {}).contains("Team"));
}

TEST(ProductboardDescription, TheDatesSayStartedOrEstimatedAndPredictedOnlyWhenLate)
{
    FixedClock clock(localTime(2024, 5, 6, 9));
    const QList<IssueReferenceEntity> threeOpen = mustWithPoints(0, 3);
    // Friday May 17: 3 points at 1.5 a day need two working days before it.
    const MilestoneEntity onTime = pbMilestone(threeOpen, localTime(2024, 5, 17, 18));
    // Two working days before Friday the 17th is Wednesday the 15th. The closing tag straight
    // after the deadline also shows that no predicted date is written while the milestone is on
    // time.
    EXPECT_TRUE(SyncAccess::buildDescription(onTime, {}, std::nullopt)
                    .contains("<ul><li>Estimated Start: May 15</li><li>Deadline: May 17</li></ul>"));
    // A known start date replaces the estimate and changes the label. The deadline stays the same.
    EXPECT_TRUE(SyncAccess::buildDescription(onTime, {}, localTime(2024, 3, 9, 12))
                    .contains("<ul><li>Started: Mar 9</li><li>Deadline: May 17</li></ul>"));
    // Due tomorrow, done the day after at 1.8 points a day.
    const MilestoneEntity late = pbMilestone(threeOpen, localTime(2024, 5, 7, 18));
    // 3 points at 1.8 a day take about 1.67 days, so work counted from Monday May 6 ends on May 8,
    // one day past the deadline.
    EXPECT_TRUE(SyncAccess::buildDescription(late, {}, std::nullopt)
                    .contains("<li>Deadline: May 7</li><li>Predicted: May 8 <i>(at risk)</i></li></ul>"));
}

TEST(ProductboardDescription, EscapingFormattingAndTheIssueLine)
{
    // Ampersands have to be replaced before the other characters, or the ampersand of a fresh &lt;
    // would be escaped again. Text that is already escaped is escaped once more, so callers must
    // pass raw text. Single quotes stay as they are.
    EXPECT_EQ(SyncAccess::escapeHtml("a & b < c > d \"e\" 'f' &amp;"),
              "a &amp; b &lt; c &gt; d &quot;e&quot; 'f' &amp;amp;");
    struct DateCase {
        QDateTime date;
        const char* text;
    };
    // The day has no leading zero and the year is left out, so dates from 2024 and 2025 look
    // alike. A minute before midnight still belongs to its own day.
    for (const DateCase& c :
         {DateCase{localTime(2024, 1, 1), "Jan 1"}, DateCase{localTime(2024, 12, 31, 23, 59), "Dec 31"},
          DateCase{localTime(2024, 3, 31, 3), "Mar 31"}, DateCase{localTime(2025, 10, 9), "Oct 9"}})
        EXPECT_EQ(SyncAccess::formatDate(c.date), c.text);

    // An owner written into an issue body reaches the address: it is escaped there too.
    IssueReferenceEntity odd = pbReference(9, IssueReferenceSection::must, IssueState::closed, 0, QStringLiteral("T"));
    odd = odd.copyWith({.repoOwner = QStringLiteral("a\"><script>")});
    // A closed issue gets the ticked box, and zero points are still written out.
    EXPECT_EQ(SyncAccess::writeIssueHtml(odd),
              "<li>[x] <a href=\"https://github.com/a&quot;&gt;&lt;script&gt;/api/issues/9\">T</a> (0 pts)</li>");
}

TEST(ProductboardIssueMarkers, TheExactTextsAndWhereANewPairGoes)
{
    EXPECT_EQ(ProductboardIssueMarkers::featureMarker("sf1"), "<!-- kestrune:pb_feature_id:sf1 -->");
    EXPECT_EQ(ProductboardIssueMarkers::parentMarker("pf1"), "<!-- kestrune:pb_parent_id:pf1 -->");
    // A new pair puts the feature marker first and the parent marker on the next line.
    const QString pair = QStringLiteral("<!-- kestrune:pb_feature_id:NEW -->\n<!-- kestrune:pb_parent_id:PAR -->");
    struct Case {
        const char* what;
        QString body;
        QString expected;
    };
    // A feature marker in the body decides the path. Without one, the pair is appended after a
    // blank line, even to an empty body or one that already holds a parent marker. With one, its
    // text is rewritten where it stands, and a missing parent marker is added right after the
    // first. Old markers match with any of the spacings shown here, but are written back in the
    // exact form.
    const Case cases[] = {
        {"empty body", "", "\n\n" + pair},
        {"plain body", "Text", "Text\n\n" + pair},
        {"a parent marker alone stays ahead of the pair", "Text\n<!-- kestrune:pb_parent_id:old -->",
         "Text\n<!-- kestrune:pb_parent_id:old -->\n\n" + pair},
        {"both replaced in place", "A <!--kestrune:pb_parent_id:p0--> B <!--  kestrune:pb_feature_id:f0  --> C",
         "A <!-- kestrune:pb_parent_id:PAR --> B <!-- kestrune:pb_feature_id:NEW --> C"},
        {"every feature marker replaced, the parent after the first",
         "<!-- kestrune:pb_feature_id:a -->\nx\n<!-- kestrune:pb_feature_id:b -->",
         pair + "\nx\n<!-- kestrune:pb_feature_id:NEW -->"},
        {"markers are case-sensitive", "<!-- KESTRUNE:pb_feature_id:a -->",
         "<!-- KESTRUNE:pb_feature_id:a -->\n\n" + pair},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ProductboardIssueMarkers::withMarkers(c.body, "NEW", "PAR"), c.expected);
    }
}

}  // namespace
