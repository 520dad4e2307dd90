/*
 * Drives the detail view model without a screen, over a real container and database. A test opens
 * the page, writes to the database and waits until the page has followed, since changes arrive
 * through the providers and not with the write. List contents are read as maps of role names to
 * values, so the checks cover what QML would bind to. Commands such as opening a link are checked
 * by what the fake opener or the push callback received.
 */
#include "detail_fixture.h"
#include "support/model_changes.h"

#include <gtest/gtest.h>

namespace kestrune::test {
namespace {

// Returns the first match, or an empty map. A missing row then fails the comparison that follows
// instead of reading outside the list.
QVariantMap find(const QVariantList& maps, const QString& key, const QString& value)
{
    for (const QVariant& m : maps)
        if (m.toMap().value(key).toString() == value)
            return m.toMap();
    return {};
}

TEST_F(DetailTest, NotFoundAlsoWhenTheMilestoneIsDeletedWhileShown)
{
    storePlanningRepository("p1", "w1", "acme", "plan", "acme/plan");
    // The temporary page is gone at the end of this statement, before the milestone below is
    // stored.
    EXPECT_EQ(open("missing")->state(), MilestoneDetailViewModel::State::NotFound);

    storeMilestoneWith("m1", MilestoneState::active, std::nullopt);
    auto page = open("m1");
    // The list read before the write may still be on its way out.
    ASSERT_TRUE(waitUntil([&] { return page->state() == MilestoneDetailViewModel::State::Data; }));
    EXPECT_EQ(page->title(), "Launch m1");
    // The page gets no call here: it has to notice the deletion through its providers and drop the
    // title along with the milestone.
    async::waitFor(planning->deleteMilestone("m1"));
    ASSERT_TRUE(waitUntil([&] { return page->state() == MilestoneDetailViewModel::State::NotFound; }));
    EXPECT_EQ(page->title(), "");
}

TEST_F(DetailTest, TheProvidersErrorIsShownAsText)
{
    // Replaces the lookup itself, so nothing has to be stored and no workspace selected on the new
    // container.
    container = makeContainer({milestoneByIdProvider.overrideWith([](Ref&, const QString&) {
        return AsyncValue<std::optional<MilestoneEntity>>::error(
            std::make_exception_ptr(std::runtime_error("database is locked")));
    })});
    auto page = std::make_unique<MilestoneDetailViewModel>(*container, "m1", nullptr);
    // No waiting, and open() is not used: the override has its error ready at once, so the page is
    // in its error state as soon as it is built.
    EXPECT_EQ(page->state(), MilestoneDetailViewModel::State::Error);
    EXPECT_TRUE(page->errorText().startsWith("Error: ")) << page->errorText().toStdString();
    EXPECT_TRUE(page->errorText().contains("database is locked"));
    EXPECT_FALSE(page->canOpenInGitHub());
}

TEST_F(DetailTest, AMilestoneWithoutReferences)
{
    storePlanningRepository("p1", "w1", "acme", "plan", "acme/plan");
    // The empty lists only lead up to the target date, which is a later parameter than references,
    // risks and warnings.
    storeMilestoneWith("m1", MilestoneState::active, std::nullopt, {}, {}, {}, clock.now().addSecs(10 * 86'400));
    auto page = open("m1");
    EXPECT_EQ(page->mustCount(), "0/0");
    EXPECT_EQ(page->mustPointsText(), "");
    EXPECT_EQ(page->mustIssues()->count(), 0);
    EXPECT_FALSE(page->showStretch());
    const QVariantList counters = rowMaps(*page->counters());
    // Must count and Must points are there even when empty. The third counter, for blocked issues,
    // appears only when there are some.
    ASSERT_EQ(counters.size(), 2);
    EXPECT_EQ(counters[0].toMap()["value"], "0/0");
    EXPECT_EQ(counters[1].toMap()["value"], "0/0");
    // No commit date: the refinement line and no capacity indicator, but the target row.
    EXPECT_TRUE(page->refinement());
    EXPECT_EQ(page->capacity(), nullptr);
    const QVariantList dates = rowMaps(*page->dateRows());
    // The target date gets a row of its own and does not count as a commit date. The fixed now is
    // 5/6/2024, so ten days on is 5/16.
    ASSERT_EQ(dates.size(), 1);
    EXPECT_EQ(dates[0].toMap()["key"], "target");
    EXPECT_EQ(dates[0].toMap()["text"], "Target: 5/16/2024");
    EXPECT_EQ(dates[0].toMap()["days"], "(10d)");
    EXPECT_FALSE(page->showWarnings());
    EXPECT_FALSE(page->riskList()->shown());
}

// A sync that closes one issue changes that tile's row in place, and only what it shows of it.
TEST_F(DetailTest, AnIssueClosedByASyncChangesItsRowInPlace)
{
    storePlanningRepository("p1", "w1", "acme", "plan", "acme/plan");
    storeMilestoneWith("m1", MilestoneState::active, std::nullopt,
                       {reference(1, IssueReferenceSection::must, 3), reference(2, IssueReferenceSection::must, 5)});
    auto page = open("m1");
    // Attached after the page has loaded, so the rows first filled in are not among the recorded
    // changes.
    ModelChanges changes(*page->mustIssues());
    storeMilestoneWith("m1", MilestoneState::active, std::nullopt,
                       {reference(1, IssueReferenceSection::must, 3, IssueState::closed),
                        reference(2, IssueReferenceSection::must, 5)});
    // The page is in its data state throughout, so the wait is for the new count, which comes with
    // the references and not with the milestone written before them.
    ASSERT_TRUE(waitUntil([&] { return page->mustCount() == "1/2"; }));
    // One entry, for row 0 and its closed role: no reset, no insert or remove, and nothing for row
    // 1. A reset would make the view rebuild its tiles.
    EXPECT_EQ(changes.take(), QStringList{"change 0 closed"});
    EXPECT_TRUE(rowMaps(*page->mustIssues())[0].toMap()["closed"].toBool());
}

TEST_F(DetailTest, HeaderDatesCountersAndIssueTiles)
{
    storePlanningRepository("p1", "w1", "acme", "plan", "acme/plan");
    // The five references cover the mixes that matter: closed and blocked at once, 0 points
    // against no points, and a blocked issue outside Must.
    storeMilestoneWith("m1", MilestoneState::atRisk, clock.now().addSecs(-3 * 86'400),
                       {reference(1, IssueReferenceSection::must, 5, IssueState::closed, true, QString("Login page")),
                        reference(2, IssueReferenceSection::must, 0),
                        reference(3, IssueReferenceSection::must, std::nullopt),
                        reference(4, IssueReferenceSection::stretch, 3, IssueState::closed),
                        reference(5, IssueReferenceSection::stretch, std::nullopt, IssueState::open, true)},
                       {},
                       {ParseWarning({.severity = ParseWarningSeverity::warning,
                                      .message = "Unknown line",
                                      .lineNumber = 3,
                                      .context = std::nullopt})},
                       std::nullopt, QString("mira"));
    auto page = open("m1");
    ASSERT_EQ(page->state(), MilestoneDetailViewModel::State::Data);
    const QVariantMap commit = find(rowMaps(*page->dateRows()), "key", "commit");
    // Three days before the fixed now of 5/6 is 5/3; the count is shown without a sign and the
    // colour marks it as past.
    EXPECT_EQ(commit["text"], "Commit: 5/3/2024");
    EXPECT_EQ(commit["days"], "(3d)");
    EXPECT_EQ(commit["color"], "error");
    EXPECT_EQ(page->ownerText(), "@mira");
    EXPECT_EQ(find(rowMaps(*page->chips()), "label", "At Risk")["palette"], "caution");

    const QVariantList counters = rowMaps(*page->counters());
    ASSERT_EQ(counters.size(), 3);
    // Only issue 1 of the three Must issues is closed. Its 5 points are also all the Must points,
    // as the others hold 0 and none, so the points read 5/5 while the count reads 1/3.
    EXPECT_EQ(counters[0].toMap()["value"], "1/3");
    EXPECT_EQ(counters[1].toMap()["value"], "5/5");
    EXPECT_EQ(counters[2].toMap()["label"], "Blocked");
    // Issue 1 is Must and closed, issue 5 is Stretch and open: the blocked count takes in both
    // sections and does not leave out closed issues.
    EXPECT_EQ(counters[2].toMap()["value"], "2");
    EXPECT_TRUE(counters[2].toMap()["highlighted"].toBool());
    EXPECT_EQ(page->mustCount(), "1/3");
    EXPECT_EQ(page->mustPointsText(), "5/5 pts");
    // Issue 4 is closed and issue 5 open.
    EXPECT_EQ(page->stretchCount(), "1/2");

    const QVariantList must = rowMaps(*page->mustIssues());
    ASSERT_EQ(must.size(), 3);
    // Closed and blocked together; a reference without a title reads as its full reference.
    EXPECT_EQ(must[0].toMap()["title"], "Login page");
    EXPECT_TRUE(must[0].toMap()["closed"].toBool());
    EXPECT_TRUE(must[0].toMap()["blocked"].toBool());
    EXPECT_EQ(must[0].toMap()["url"], "https://github.com/acme/api/issues/1");
    EXPECT_EQ(must[1].toMap()["title"], "acme/api#2");
    // 0 is an estimate and is shown; an issue without an estimate gets an empty text.
    EXPECT_EQ(must[1].toMap()["pointsText"], "0 pts");
    EXPECT_EQ(must[2].toMap()["pointsText"], "");

    EXPECT_TRUE(page->showWarnings());
    EXPECT_EQ(page->warningsHeading(), "1 parse warning");
    EXPECT_FALSE(page->warningsExpanded());
    // Warnings start folded. The rows are in the model either way, and the flag only tells the
    // view whether to show them.
    page->toggleWarnings();
    EXPECT_TRUE(page->warningsExpanded());
    EXPECT_EQ(rowMaps(*page->warnings())[0].toMap()["message"], "Unknown line");
    EXPECT_EQ(rowMaps(*page->warnings())[0].toMap()["color"], "caution");
    // The commit date has passed: the full indicator on 0 weekdays.
    ASSERT_NE(page->capacity(), nullptr);
    EXPECT_FALSE(page->capacity()->compact());
}

TEST_F(DetailTest, ThePredictedRowOnlyWithADelay)
{
    storePlanningRepository("p1", "w1", "acme", "plan", "acme/plan");
    // 20 open points, commit in 2 working days (Monday 9:30 to Wednesday 9:30).
    storeMilestoneWith("m1", MilestoneState::active, clock.now().addSecs(2 * 86'400),
                       {reference(1, IssueReferenceSection::must, 20)});
    auto page = open("m1");
    // No velocity snapshots: no prediction.
    EXPECT_FALSE(page->showPredicted());
    // The page is already open, so the snapshot has to reach it through the providers.
    storeSnapshot("s1", "p1", 2.0, localTime(2024, 4, 1));
    ASSERT_TRUE(waitUntil([&] { return page->showPredicted(); }));
    // 20 points at 2.0 take 10 working days, and ten weekdays after Monday 5/6 is Monday 5/20. The
    // commit date is 5/8, so the delay is 12 calendar days, within the 8 to 14 that are caution.
    EXPECT_EQ(page->predictedText(), "Predicted: 5/20/2024");
    EXPECT_EQ(page->predictedBadge(), "+12 d");
    EXPECT_EQ(page->predictedColor(), "caution");

    // Completed: no prediction at all.
    storeMilestoneWith("m1", MilestoneState::completed, clock.now().addSecs(2 * 86'400),
                       {reference(1, IssueReferenceSection::must, 20)});
    // The commit date, the points and the snapshot are unchanged, so only the completed state can
    // have taken the row away.
    ASSERT_TRUE(waitUntil([&] { return !page->showPredicted(); }));
}

TEST_F(DetailTest, ThePushGetsTheWindowAndTheMilestoneAndOnlyGitHubPagesOpen)
{
    storePlanningRepository("p1", "w1", "acme", "plan", "acme/plan");
    storeMilestoneWith("m1", MilestoneState::active, std::nullopt);
    QList<MilestoneEntity> pushed;
    QQuickWindow* over = nullptr;
    QQuickWindow window;
    // The callback writes to locals by reference. They are declared before the page and so outlive
    // it.
    auto page = open("m1", [&](QQuickWindow* w, ProviderContainer&, QList<MilestoneEntity> list) {
        over = w;
        pushed = list;
    });
    page->pushToProductboard(&window);
    // Checked without waiting: the callback runs within the call and gets a list holding just this
    // milestone.
    ASSERT_EQ(pushed.size(), 1);
    EXPECT_EQ(pushed.first().id(), "m1");
    EXPECT_EQ(over, &window);

    ASSERT_TRUE(page->canOpenInGitHub());
    page->openInGitHub();
    ASSERT_EQ(opener->opened.size(), 1);
    // The number 42 is the one every stored milestone gets, and the milestone page lies in the
    // planning repository.
    EXPECT_EQ(opener->opened.first().toString(), "https://github.com/acme/plan/issues/42");

    // Only the first of these three is opened: the second has another host, the third is not
    // https. With the milestone page from before that makes 2.
    page->openIssue("https://github.com/acme/api/issues/1");
    page->openIssue("https://evil.example/acme/api/issues/1");
    page->openIssue("http://github.com/acme/api/issues/1");
    ASSERT_EQ(opener->opened.size(), 2);
    // A refused link leaves no record, so the count stays at 2, and the page carries on.
    opener->refuseAll = true;
    page->openIssue("https://github.com/acme/api/issues/1");
    EXPECT_EQ(opener->opened.size(), 2);
}

TEST_F(DetailTest, OpenInGitHubNeedsTheRepositoryInfo)
{
    // A planning repository without owner and name, and no workspace repository to take them from.
    storePlanningRepository("p1", "w1", std::nullopt, std::nullopt, std::nullopt);
    storeMilestoneWith("m1", MilestoneState::active, std::nullopt);
    auto page = open("m1");
    ASSERT_EQ(page->state(), MilestoneDetailViewModel::State::Data);
    EXPECT_FALSE(page->canOpenInGitHub());
    // The command checks for itself and does nothing without a link, so it does not rely on the
    // button being disabled.
    page->openInGitHub();
    EXPECT_TRUE(opener->opened.isEmpty());
}

TEST_F(DetailTest, TheRiskListKeepsTheUsersChoiceAcrossASync)
{
    storePlanningRepository("p1", "w1", "acme", "plan", "acme/plan");
    storeMilestoneWith("m1", MilestoneState::atRisk, std::nullopt, {}, {riskOf(SlippageRiskSeverity::error, "Late")});
    auto page = open("m1");
    SlippageRiskListViewModel* risks = page->riskList();
    ASSERT_TRUE(risks->shown());
    // A risk of error severity starts unfolded, so the toggle below folds the list.
    EXPECT_TRUE(risks->expanded());
    risks->toggle();
    // A sync stores new risks under new ids, then has the planning providers read everything again.
    async::waitFor(planning->upsertSlippageRisks(
        "m1", {riskOf(SlippageRiskSeverity::error, "Later"), riskOf(SlippageRiskSeverity::warning, "Slow")}));
    container->invalidate(planningRepositoryEntityProvider);
    // The page goes on showing the milestone while the providers reload.
    EXPECT_EQ(page->state(), MilestoneDetailViewModel::State::Data);
    // The new heading shows that the new risks have arrived; checking the folding earlier could
    // still see the old list.
    ASSERT_TRUE(waitUntil([&] { return risks->heading() == "2 risks detected"; }));
    // The new list holds an error too and would start unfolded if the choice were made afresh, so
    // staying folded shows that the user's choice was kept.
    EXPECT_FALSE(risks->expanded());
}

}  // namespace
}  // namespace kestrune::test
