/*
 * Loads the real QML screen over a detail view model and checks what it shows and what a click
 * does. Each test stores its data, creates the view model, loads the screen and then waits until
 * an item is shown, because providers and bindings deliver through the event loop. Items are found
 * by their dotted object names, with the row index inside the name. The contributors come from a
 * list shared between fixture and provider, so a test changes that list before it loads the
 * screen.
 */
#include "detail_fixture.h"
#include "features/planning/presentation/milestone_contributors_provider.h"
#include "support/screen/screen_harness.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <QQuickItem>

namespace kestrune::test {
namespace {

const QUrl kScreen("qrc:/Kestrune/features/planning/presentation/detail/MilestoneDetailScreen.qml");

ContributorInfo contributor(const QString& login)
{
    // Three comments and no commits, reviews or approvals: enough activity to be listed, and the
    // reason the chip below reads "1 shadow".
    return ContributorInfo({
        .login = login,
        .avatarUrl = std::nullopt,
        .commits = 0,
        .comments = 3,
        .reviews = 0,
        .approvals = 0,
        .changesRequested = 0,
        .issueReferenceIds = ReferenceIdSet{"r1"},
        .lastActivity = localTime(2024, 5, 1),
        .firstActivity = localTime(2024, 5, 1),
    });
}

// Swaps the container of the base fixture for one whose contributors are given by the test instead
// of being worked out from stored activity.
class DetailQmlTest : public DetailTest {
protected:
    DetailQmlTest()
    {
        // The overrides belong to one container, so the URL opener has to be given again or clicks
        // would not reach the recorder. The lambda holds its own shared pointer to the list and
        // reads it when the provider runs, not when the container is made.
        container = makeContainer({
            ui::urlOpenerProvider.overrideWithValue(std::shared_ptr<ui::UrlOpener>(opener)),
            milestoneContributorsProvider.overrideWith(
                [people = contributors](Ref, QString) -> QCoro::Task<QList<ContributorInfo>> { co_return *people; }),
        });
        // The selection made by the base constructor went to the container just replaced. The
        // stored workspace is not written again, only selected.
        select("w1");
    }

    // Initialised before the constructor body runs, so the lambda there captures a list that
    // exists. Tests assign through the pointer; pointing it at another list would leave the
    // provider with the old one.
    std::shared_ptr<QList<ContributorInfo>> contributors =
        std::make_shared<QList<ContributorInfo>>(QList<ContributorInfo>{contributor("octo")});
};

TEST_F(DetailQmlTest, ThePageWithRisksContributorsAndIssues)
{
    storePlanningRepository("p1", "w1", "acme", "plan", "acme/plan");
    // 30 hours are 108,000 seconds, 1.25 days, which the page shows as "(1d)".
    storeMilestoneWith("m1", MilestoneState::atRisk, clock.now().addSecs(30 * 3600),
                       {reference(1, IssueReferenceSection::must, 5, IssueState::closed, true, QString("Login"))},
                       {riskOf(SlippageRiskSeverity::warning, "Slow")});
    // Declared before the screen and therefore destroyed after it, so the QML items never outlive
    // the view model they are bound to.
    MilestoneDetailViewModel viewModel(*container, "m1", nullptr);
    ScreenHarness screen;
    ASSERT_TRUE(screen.loadScreen(kScreen, &viewModel));
    ASSERT_TRUE(screen.waitUntil([&] { return screen.isShown("milestoneDetail.header"); }));
    EXPECT_EQ(screen.text("milestoneDetail.title"), "Launch m1");
    EXPECT_EQ(screen.text("milestoneDetail.date.commit.days"), "(1d)");
    EXPECT_EQ(screen.text("milestoneDetail.chip.0.text"), "At Risk");
    EXPECT_EQ(screen.text("milestoneDetail.must.0.title"), "Login");
    EXPECT_TRUE(screen.isShown("milestoneDetail.must.0.blocked"));
    EXPECT_FALSE(screen.isShown("milestoneDetail.noMust"));

    // One warning: folded until the heading is tapped.
    EXPECT_EQ(screen.text("riskList.heading"), "1 risk detected");
    EXPECT_FALSE(screen.isShown("riskList.card.0"));
    screen.click("riskList.toggle");
    ASSERT_TRUE(screen.waitUntil([&] { return screen.isShown("riskList.card.0"); }));
    EXPECT_EQ(screen.text("riskList.card.0.severity"), "Warning");

    ASSERT_TRUE(screen.waitUntil([&] { return screen.isShown("contributors.row.0"); }));
    // Both the role chip and the letter come from the one contributor "octo": the letter is its
    // first character in upper case.
    EXPECT_EQ(screen.text("contributors.chip.shadow.text"), "1 shadow");
    EXPECT_EQ(screen.text("contributors.row.0.letter"), "O");
    // Here the click folds the list, which starts open, unlike the risk list above. The role chips
    // stay visible in the folded card.
    screen.click("contributors.toggle");
    ASSERT_TRUE(screen.waitUntil([&] { return !screen.isShown("contributors.row.0"); }));
    EXPECT_TRUE(screen.isShown("contributors.chip.builders"));

    screen.click("milestoneDetail.must.0.open");
    ASSERT_EQ(opener->opened.size(), 1);
    // The link leads to acme/api, the repository of the reference itself, and not to acme/plan,
    // where the milestone lives.
    EXPECT_EQ(opener->opened.first().toString(), "https://github.com/acme/api/issues/1");
    ASSERT_TRUE(screen.find("milestoneDetail.openInGitHub"));
    EXPECT_TRUE(screen.find("milestoneDetail.openInGitHub")->isEnabled());
}

// The first login is 11 characters repeated 200 times, 2200 in all, cut to 2000, so it cannot fit
// on any card. The second is short but holds a line break, which must become a space instead of a
// second line.
TEST_F(DetailQmlTest, LongAndMultiLineNamesStayOnOneLineInsideTheCard)
{
    *contributors = {contributor(QStringLiteral("long-login-").repeated(200).left(2000)),
                     contributor(QStringLiteral("Ada\nLovelace"))};
    storePlanningRepository("p1", "w1", "acme", "plan", "acme/plan");
    storeMilestoneWith("m1", MilestoneState::atRisk, clock.now().addSecs(30 * 3600),
                       {reference(1, IssueReferenceSection::must, 5, IssueState::open, false, QString("Login"))}, {});
    // The helper always titles a milestone "Launch " and its id, so a second write under the same
    // id puts in the title with a line break. The references stored before stay.
    async::waitFor(planning->upsertMilestone("m1", "p1", 42, "Launch\nday", std::nullopt, std::nullopt,
                                             clock.now().addSecs(30 * 3600), std::nullopt, std::nullopt,
                                             MilestoneState::atRisk, {}));
    MilestoneDetailViewModel viewModel(*container, "m1", nullptr);
    ScreenHarness screen;
    // A fixed width makes the check independent of the default window size. Row 1 is the last row,
    // so waiting for it means that both rows are there.
    ASSERT_TRUE(screen.loadScreen(kScreen, &viewModel, QSize(600, 800)));
    ASSERT_TRUE(screen.waitUntil([&] { return screen.isShown("contributors.row.1"); }));
    EXPECT_EQ(screen.text("milestoneDetail.title"), "Launch day");
    EXPECT_EQ(screen.text("contributors.row.1.login"), "Ada Lovelace");

    QQuickItem* card = screen.find("contributors");
    ASSERT_TRUE(card);
    for (const char* row : {"contributors.row.0", "contributors.row.1"}) {
        // Names the row in a failure, as both passes run the same checks.
        SCOPED_TRACE(row);
        QQuickItem* login = screen.find(QString(row) + ".login");
        ASSERT_TRUE(login);
        // One line, no taller than the row beside it.
        EXPECT_LT(login->height(), 30);
        // The role chip and the code column keep their places on the card.
        for (const char* part : {".role", ".ratio"}) {
            QQuickItem* item = screen.find(QString(row) + part);
            ASSERT_TRUE(item);
            // The right edge is mapped into the card's coordinates, because an item's own x counts
            // from its parent and could not be compared with the card's width. The width check
            // below rules out a part squeezed to nothing, which would pass the edge check.
            const QPointF right = item->mapToItem(card, QPointF(item->width(), 0));
            EXPECT_LE(right.x(), card->width()) << part;
            EXPECT_GT(item->width(), 0) << part;
        }
        EXPECT_LE(login->mapToItem(card, QPointF(login->width(), 0)).x(), card->width());
    }
    // Only the name that does not fit is cut.
    EXPECT_TRUE(screen.find("contributors.row.0.login")->property("truncated").toBool());
    EXPECT_FALSE(screen.find("contributors.row.1.login")->property("truncated").toBool());
}

// The capacity indicator comes and goes with the commit date, and a new capacity gets a new
// indicator: none is left showing a capacity that went.
TEST_F(DetailQmlTest, TheCapacityIndicatorFollowsTheCommitDate)
{
    storePlanningRepository("p1", "w1", "acme", "plan", "acme/plan");
    // The same references are stored each time, so the commit date is the only thing that differs
    // between the writes.
    const QList<IssueReferenceEntity> references{reference(1, IssueReferenceSection::must, 5)};
    storeMilestoneWith("m1", MilestoneState::active, clock.now().addSecs(7 * 24 * 3600), references);
    MilestoneDetailViewModel viewModel(*container, "m1", nullptr);
    ScreenHarness screen;
    ASSERT_TRUE(screen.loadScreen(kScreen, &viewModel));
    ASSERT_TRUE(screen.waitUntil([&] { return screen.isShown("milestoneDetail.capacity"); }));
    // A QPointer turns null when its object is destroyed. That tells an indicator that is really
    // gone from one that is merely hidden or detached.
    const QPointer<QObject> first = viewModel.capacity();
    const QPointer<QQuickItem> firstItem = screen.find("milestoneDetail.capacity");

    storeMilestoneWith("m1", MilestoneState::active, std::nullopt, references);
    // Both have to go: the capacity object of the view model and the QML item drawn for it.
    ASSERT_TRUE(screen.waitUntil([&] { return !first && !firstItem; }));
    EXPECT_EQ(screen.find("milestoneDetail.capacity"), nullptr);

    storeMilestoneWith("m1", MilestoneState::active, clock.now().addSecs(14 * 24 * 3600), references);
    ASSERT_TRUE(screen.waitUntil([&] { return screen.isShown("milestoneDetail.capacity"); }));
    const QPointer<QObject> second = viewModel.capacity();
    storeMilestoneWith("m1", MilestoneState::active, clock.now().addSecs(7 * 24 * 3600), references);
    // Moving the commit date from 14 to 7 days never leaves the page without a capacity, so
    // "shown" alone would already hold for the old indicator. The wait asks for the old object to
    // be gone and a new one to be in its place.
    ASSERT_TRUE(screen.waitUntil(
        [&] { return !second && viewModel.capacity() && screen.isShown("milestoneDetail.capacity"); }));
}

TEST_F(DetailQmlTest, NotFoundHasNoTitleAndNoActions)
{
    // The repository exists but no milestone "gone" was stored, so loading ends in the not found
    // text and not in an error.
    storePlanningRepository("p1", "w1", "acme", "plan", "acme/plan");
    MilestoneDetailViewModel viewModel(*container, "gone", nullptr);
    ScreenHarness screen;
    ASSERT_TRUE(screen.loadScreen(kScreen, &viewModel));
    ASSERT_TRUE(screen.waitUntil([&] { return screen.isShown("milestoneDetail.notFound"); }));
    EXPECT_EQ(screen.text("milestoneDetail.notFound"), "Milestone not found");
    EXPECT_EQ(screen.text("milestoneDetail.title"), "");
    EXPECT_FALSE(screen.isShown("milestoneDetail.edit"));
    EXPECT_FALSE(screen.isShown("milestoneDetail.body"));
}

TEST_F(DetailQmlTest, OpenInGitHubIsDisabledWithoutRepositoryInfo)
{
    // Owner, name and full name are all absent, so no page link can be built. The button stays in
    // place but disabled, while the push does not depend on the repository.
    storePlanningRepository("p1", "w1", std::nullopt, std::nullopt, std::nullopt);
    storeMilestoneWith("m1", MilestoneState::active, std::nullopt);
    MilestoneDetailViewModel viewModel(*container, "m1", nullptr);
    ScreenHarness screen;
    ASSERT_TRUE(screen.loadScreen(kScreen, &viewModel));
    ASSERT_TRUE(screen.waitUntil([&] { return screen.isShown("milestoneDetail.header"); }));
    ASSERT_TRUE(screen.find("milestoneDetail.openInGitHub"));
    EXPECT_FALSE(screen.find("milestoneDetail.openInGitHub")->isEnabled());
    EXPECT_TRUE(screen.find("milestoneDetail.push")->isEnabled());
    // No references were stored, so the empty Must text shows, and without a commit date the
    // refinement line takes the place of the capacity indicator.
    EXPECT_TRUE(screen.isShown("milestoneDetail.noMust"));
    EXPECT_TRUE(screen.isShown("milestoneDetail.refinement"));
}

TEST_F(DetailQmlTest, ParseWarningIconsInTheColourOfTheirSeverity)
{
    storePlanningRepository("p1", "w1", "acme", "plan", "acme/plan");
    // The three warnings differ only in severity, so a difference in colour can come from nothing
    // else. Their order here is the order of the expected colours below.
    QList<ParseWarning> warnings;
    for (const ParseWarningSeverity severity :
         {ParseWarningSeverity::error, ParseWarningSeverity::warning, ParseWarningSeverity::info})
        warnings << ParseWarning({.severity = severity, .message = "Line", .lineNumber = 1, .context = std::nullopt});
    storeMilestoneWith("m1", MilestoneState::active, std::nullopt, {}, {}, warnings);
    MilestoneDetailViewModel viewModel(*container, "m1", nullptr);
    ScreenHarness screen;
    ASSERT_TRUE(screen.loadScreen(kScreen, &viewModel));
    ASSERT_TRUE(screen.waitUntil([&] { return screen.isShown("milestoneDetail.warnings.toggle"); }));
    // The warnings start folded, so their icons are not shown before this click. The wait is for
    // index 2, the last of the three.
    screen.click("milestoneDetail.warnings.toggle");
    ASSERT_TRUE(screen.waitUntil([&] { return screen.isShown("milestoneDetail.warnings.2.icon"); }));
    // Red, orange and blue, as the view model names them.
    const QRgb colours[] = {0xFFF44336, 0xFFFF9800, 0xFF2196F3};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(
            screen.find(QStringLiteral("milestoneDetail.warnings.%1.icon").arg(i))->property("color").value<QColor>(),
            QColor::fromRgba(colours[i]))
            << i;
}

}  // namespace
}  // namespace kestrune::test
