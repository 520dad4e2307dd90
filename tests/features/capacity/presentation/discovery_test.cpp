// Contributor discovery from the team tab: its three exits without a dialog, the dialog over the
// demo workspace's activity, and adding the chosen contributors.
#include "capacity_fixture.h"

#include "features/capacity/presentation/capacity_texts.h"
#include "features/capacity/presentation/team_tab_view_model.h"
#include "features/demo/data/demo_data_generator.h"
#include "features/demo/data/demo_seeds.h"
#include "features/planning/data/planning_data_repository_provider.h"

#include <QAbstractItemModelTester>

using namespace kestrune;
using namespace kestrune::test;

namespace {

class DiscoveryTest : public CapacityFixture {
protected:
    std::unique_ptr<TeamTabViewModel> open(const QString& workspaceId)
    {
        auto tab = std::make_unique<TeamTabViewModel>(container, workspaceId);
        EXPECT_TRUE(waitUntil([&] { return !tab->loading(); }));
        return tab;
    }
    void demo()
    {
        DemoDataGenerator generator(*database);
        async::waitFor(generator.generateAll());
    }
};

TEST_F(DiscoveryTest, ThreeWaysToFindNothing)
{
    auto plain = open("w1");
    async::waitFor(plain->discoverContributors());
    EXPECT_EQ(messages->text(), "No planning repository configured. Set up planning first.");
    EXPECT_EQ(plain->discoveryDialog(), nullptr);

    auto planning = container.read(planningDataRepositoryProvider);
    const PlanningRepositoryEntity repo =
        async::waitFor(planning->createPlanningRepository("acme/plan", "acme", "plan", "w1"));
    async::waitFor(planning->upsertMilestone(std::nullopt, repo.id(), 1, "M1", std::nullopt, std::nullopt, std::nullopt,
                                             std::nullopt, std::nullopt, MilestoneState::active,
                                             QList<ParseWarning>()));
    async::waitFor(plain->discoverContributors());
    EXPECT_EQ(messages->text(), "No issue references found in milestones.");
    EXPECT_EQ(plain->discoveryDialog(), nullptr);

    demo();
    async::waitFor(database->selectRaw("DELETE FROM issue_activities"));
    auto demoTab = open(demo_seeds::kWorkspaceId);
    async::waitFor(demoTab->discoverContributors());
    EXPECT_EQ(messages->text(), "No activity data found. Try syncing first.");
    EXPECT_EQ(demoTab->discoveryDialog(), nullptr);
}

TEST_F(DiscoveryTest, OffersOnlyContributorsNotOnTheTeamAndAddsTheChosen)
{
    demo();
    const QString ws = demo_seeds::kWorkspaceId;
    for (const TeamMemberEntity& m : stored(ws))
        async::waitFor(service->deleteTeamMember(m.id()));

    // First, everyone is new: learn the logins.
    auto tab = open(ws);
    async::waitFor(tab->discoverContributors());
    ASSERT_NE(tab->discoveryDialog(), nullptr);
    const QList<ContributorInfo> all = tab->discoveryDialog()->newContributors();
    ASSERT_GE(all.size(), 3);
    tab->cancelDiscovery();

    // A member whose login differs only in letter case is not offered again.
    async::waitFor(service->upsertTeamMember(ws, all[0].login().toUpper(), std::nullopt, 1.0, true));
    tab->reload();
    ASSERT_TRUE(waitUntil([&] { return !tab->loading() && tab->members()->count() == 1; }));
    async::waitFor(tab->discoverContributors());
    DiscoverContributorsModel* dialog = tab->discoveryDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->newContributors().size(), all.size() - 1);
    EXPECT_EQ(dialog->foundText(), capacity::contributorsFoundText(all.size() - 1));
    EXPECT_FALSE(dialog->isSelected(all[0].login()));
    EXPECT_EQ(dialog->addText(), capacity::addMembersText(all.size() - 1));
    const QModelIndex row = dialog->rows()->index(0);
    EXPECT_TRUE(row.data(DiscoveredContributorListModel::ActivityRole).toString().endsWith(" reviews"));
    EXPECT_TRUE(row.data(DiscoveredContributorListModel::FteRole).toString().startsWith("Est. FTE: "));

    dialog->selectNone();
    EXPECT_EQ(dialog->addText(), "Add 0 Members");
    EXPECT_FALSE(dialog->canAdd());
    tab->acceptDiscovery();  // disabled: the dialog stays
    EXPECT_EQ(tab->discoveryDialog(), dialog);
    dialog->setSelected(all[1].login(), true);
    dialog->setSelected(all[2].login(), true);
    EXPECT_EQ(dialog->addText(), "Add 2 Members");
    tab->acceptDiscovery();
    EXPECT_EQ(tab->discoveryDialog(), nullptr);
    ASSERT_TRUE(waitUntil([&] { return messages->text() == "Added 2 team members"; }));
    ASSERT_TRUE(waitUntil([&] { return !tab->loading() && tab->members()->count() == 3; }));
    for (const TeamMemberEntity& m : stored(ws)) {
        EXPECT_TRUE(m.isActive());
        EXPECT_DOUBLE_EQ(m.defaultFtePerDay(), 1.0);
    }
}

ContributorInfo contributor(const QString& login, std::optional<QString> avatarUrl, qint64 commits, qint64 comments)
{
    const QDateTime at = QDateTime(QDate(2024, 3, 4), QTime(10, 0));
    return ContributorInfo({.login = login,
                            .avatarUrl = std::move(avatarUrl),
                            .commits = commits,
                            .comments = comments,
                            .reviews = 0,
                            .approvals = 0,
                            .changesRequested = 0,
                            .issueReferenceIds = ReferenceIdSet{"r1"},
                            .lastActivity = at,
                            .firstActivity = at});
}

TEST_F(DiscoveryTest, EveryoneAlreadyOnTheTeam)
{
    const ContributorInfo alee = contributor("ALee", QString("http://example.com/a.png"), 2, 1);
    DiscoverContributorsModel dialog({alee}, QSet<QString>{"alee"});
    EXPECT_FALSE(dialog.hasNewContributors());
    EXPECT_EQ(dialog.allOnTeamText(), "All discovered contributors are already on the team!");
    DiscoverContributorsModel fresh({alee}, QSet<QString>{});
    EXPECT_EQ(fresh.foundText(), "Found 1 contributor from issue activity:");
    EXPECT_EQ(fresh.addText(), "Add 1 Member");
    QAbstractItemModelTester tester(fresh.rows(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_EQ(fresh.rows()->rowCount(), 1);
    const QModelIndex row = fresh.rows()->index(0);
    EXPECT_EQ(row.data(DiscoveredContributorListModel::ActivityRole).toString(), "2 commits, 1 comments, 0 reviews");
    EXPECT_EQ(row.data(DiscoveredContributorListModel::InitialRole).toString(), "A");
    // Plain http avatars from outside data are not loaded.
    EXPECT_EQ(row.data(DiscoveredContributorListModel::AvatarUrlRole).toString(), "");
}

TEST_F(DiscoveryTest, ANameWithALineBreakIsShownOnOneLineAndSelectedAsItIs)
{
    DiscoverContributorsModel dialog({contributor("Ada\nLovelace", std::nullopt, 1, 0)}, QSet<QString>{});
    const QModelIndex row = dialog.rows()->index(0);
    EXPECT_EQ(row.data(DiscoveredContributorListModel::TitleRole).toString(), "Ada Lovelace");
    EXPECT_EQ(row.data(DiscoveredContributorListModel::LoginRole).toString(), "Ada\nLovelace");
    EXPECT_TRUE(dialog.isSelected("Ada\nLovelace"));
    ASSERT_EQ(dialog.result().size(), 1);
    EXPECT_EQ(dialog.result().front().login(), "Ada\nLovelace");
}

}  // namespace
