/*
 * Builds the common ground for the detail page tests. The constructor overrides the URL opener
 * before any page exists, then stores and selects the workspace. A test stores its planning
 * repository first, then a milestone, and then opens a view model that reads both back through the
 * container. Every write is waited for, so a page opened afterwards starts from stored data.
 */
#pragma once
// The milestone detail page over a real container and database: the selected workspace "w1" with
// the planning repository "p1" (acme/plan) unless a test says otherwise, a recording URL opener
// and helpers that store a milestone with its references, risks and warnings.

#include "features/planning/presentation/detail/milestone_detail_view_model.h"
#include "features/planning/presentation/planning_container_fixture.h"
#include "platform/ui/url_opener.h"
#include "support/milestone_builders.h"
#include "support/screen/fake_url_opener.h"

namespace kestrune::test {

class DetailTest : public PlanningContainerTest {
protected:
    DetailTest()
    {
        container = makeContainer({ui::urlOpenerProvider.overrideWithValue(std::shared_ptr<ui::UrlOpener>(opener))});
        storeWorkspace("w1");
        select("w1");
    }

    void storeMilestoneWith(const QString& id, MilestoneState state, std::optional<QDateTime> commitDate,
                            QList<IssueReferenceEntity> references = {}, QList<SlippageRiskEntity> risks = {},
                            QList<ParseWarning> warnings = {}, std::optional<QDateTime> targetDate = std::nullopt,
                            std::optional<QString> owner = std::nullopt)
    {
        // Three separate writes, so a page already open can see the new milestone with its old
        // references or risks for a moment. Tests that store again under the same id therefore
        // wait for a final value. The number 42 ends up in the page link, as in issues/42.
        async::waitFor(planning->upsertMilestone(id, "p1", 42, "Launch " + id, std::nullopt, std::nullopt,
                                                 std::move(commitDate), std::move(targetDate), std::move(owner), state,
                                                 std::move(warnings)));
        async::waitFor(planning->upsertIssueReferences(id, std::move(references)));
        async::waitFor(planning->upsertSlippageRisks(id, std::move(risks)));
    }

    std::unique_ptr<MilestoneDetailViewModel> open(const QString& id, OpenPushToProductboard openPush = {})
    {
        auto page = std::make_unique<MilestoneDetailViewModel>(*container, id, nullptr, std::move(openPush));
        // Only the end of loading is awaited, so the state may be NotFound or Error as well as
        // Data. A timeout fails the test but still returns the page.
        EXPECT_TRUE(waitUntil([&] { return page->state() != MilestoneDetailViewModel::State::Loading; }));
        return page;
    }

    static IssueReferenceEntity reference(qint64 number, IssueReferenceSection section, std::optional<qint64> points,
                                          IssueState state = IssueState::open, bool blocked = false,
                                          std::optional<QString> title = std::nullopt)
    {
        // The builder makes a Must issue, and the section given here replaces that, so Stretch
        // references come from it too.
        return mustIssue(points, state, number, blocked).copyWith({.id = "", .section = section, .title = title});
    }

    std::shared_ptr<FakeUrlOpener> opener = std::make_shared<FakeUrlOpener>();
};

}  // namespace kestrune::test
