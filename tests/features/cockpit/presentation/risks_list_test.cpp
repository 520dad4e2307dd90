// The risk list over the stored insights of the selected workspace: the empty state, the count
// chip and the cards in the provider's order, dismissal, the severity colours and icons, and the
// action link opened only when it is an https address that can be opened.
#include "cockpit_fixture.h"

#include "core/theme/theme.h"
#include "features/cockpit/presentation/risks_list_view_model.h"
#include "features/insights/presentation/insight_providers.h"
#include "features/workspace/presentation/workspace_providers.h"
#include "support/model_changes.h"
#include "support/screen/screen_harness.h"

namespace kestrune {
namespace {

using test::ScreenContainer;

const QUrl kRisks(QStringLiteral("qrc:/Kestrune/features/cockpit/presentation/RisksListScreen.qml"));

class RisksListTest : public test::CockpitFixture {
protected:
    void SetUp() override
    {
        storeWorkspace("w1", "Acme");
        env.container().notifier(selectedWorkspaceIdProvider)->set(std::optional<QString>("w1"));
    }

    void store(const QString& id, const QString& type, qint64 severity)
    {
        InsightsCompanion row{.id = id,
                              .workspaceId = QString("w1"),
                              .repositoryId = std::optional<QString>(),
                              .type = type,
                              .severity = severity,
                              .title = "Title " + id,
                              .explanation = "About " + id,
                              .evidence = std::optional<QString>(),
                              .isDismissed = false,
                              .createdAt = clock.now().toMSecsSinceEpoch()};
        async::waitFor(env.database->insertInsight(std::move(row)));
    }
};

TEST_F(RisksListTest, NoRisksShowTheEmptyStateWithoutAChip)
{
    RisksListViewModel vm(env.container(), &env.router());
    test::ScreenHarness screen;
    ASSERT_TRUE(screen.loadScreen(kRisks, &vm));
    ASSERT_TRUE(screen.waitUntil([&] { return screen.isShown("risks.empty"); }));
    EXPECT_FALSE(screen.isShown("risks.countChip"));
    EXPECT_FALSE(screen.isShown("risks.list"));
}

TEST_F(RisksListTest, ThreeRisksShowACountChipAndDismissingOneRemovesItsCard)
{
    store("hero", "hero", 4);
    store("a", "risk", 4);
    store("b", "risk", 3);
    store("c", "risk", 1);
    store("i", "info", 2);
    RisksListViewModel vm(env.container(), &env.router());
    test::ScreenHarness screen;
    ASSERT_TRUE(screen.loadScreen(kRisks, &vm));
    ASSERT_TRUE(screen.waitUntil([&] { return vm.count() == 3; }));
    ASSERT_TRUE(screen.waitUntil([&] { return screen.isShown("risks.card.2"); }));
    EXPECT_TRUE(screen.isShown("risks.countChip"));
    EXPECT_EQ(screen.text("risks.count"), "3");
    EXPECT_EQ(screen.text("risks.card.0.title"), "Title a");
    EXPECT_EQ(screen.text("risks.card.1.title"), "Title b");
    EXPECT_EQ(screen.text("risks.card.2.title"), "Title c");
    // Critical in the error colour, low in the outline colour with a lightbulb.
    const QColor error = screen.theme().value("error").value<QColor>();
    const QColor outline = screen.theme().value("outline").value<QColor>();
    EXPECT_EQ(screen.find("risks.card.0.bar")->property("color").value<QColor>(), error);
    EXPECT_EQ(screen.text("risks.card.0.icon"), QStringLiteral("\ue000"));
    EXPECT_EQ(screen.find("risks.card.2.bar")->property("color").value<QColor>(), outline);
    EXPECT_EQ(screen.text("risks.card.2.icon"), QStringLiteral("\ue90f"));
    EXPECT_EQ(screen.find("risks.card.1.bar")->property("color").value<QColor>(), QColor("#FFFF9800"));

    // Without a link the card does not react; the dismiss button still works.
    screen.click("risks.card.1");
    EXPECT_TRUE(env.opener->opened.isEmpty());
    screen.click("risks.card.1.dismiss");
    ASSERT_TRUE(screen.waitUntil([&] { return vm.count() == 2; }));
    EXPECT_EQ(screen.text("risks.count"), "2");
    EXPECT_EQ(screen.text("risks.card.1.title"), "Title c");
}

// What is stored and dismissed changes the cards by insight id, as the list is told: a new risk
// is one card inserted where its severity puts it, a dismissal one card removed, and a stored
// risk that changed moves to its new place and tells only what its card shows anew.
TEST_F(RisksListTest, StoredAndDismissedInsightsChangeTheCardsById)
{
    store("hero", "hero", 4);
    store("a", "risk", 4);
    store("b", "risk", 3);
    store("c", "risk", 1);
    RisksListViewModel vm(env.container(), &env.router());
    RiskListModel& model = *vm.risks();
    ASSERT_EQ(vm.count(), 0);  // the stored insights are still being read
    test::ModelChanges changes(model);
    ASSERT_TRUE(env.until([&] { return vm.count() == 3; }));
    EXPECT_EQ(changes.take(), QStringList{"insert 0-2"});

    const test::RowsCase<std::function<void()>> steps[] = {
        {"a new risk", [&] { store("d", "risk", 2); }, {"Title a", "Title b", "Title d", "Title c"}, {"insert 2"}},
        {"one dismissed", [&] { vm.dismiss("b"); }, {"Title a", "Title d", "Title c"}, {"remove 1"}},
        // The application never rewrites a stored insight: a raw update stands for one, read when the
        // next insight (an info, which no card shows) is stored.
        {"one more severe and retitled",
         [&] {
             async::waitFor(env.database->runRaw("UPDATE insights SET severity = 3, title = 'Now c' WHERE id = 'c'"));
             store("i", "info", 2);
         },
         {"Title a", "Now c", "Title d"},
         {"move 2 to 1", "change 1 title,severityColor,severityIcon"}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.next();
        ASSERT_TRUE(env.until([&] { return test::column(model, RiskListModel::TitleRole) == step.keys; }));
        EXPECT_EQ(changes.take(), step.told);
    }
}

TEST(RiskCardSeverity, ColourAndIconPerSeverity)
{
    EXPECT_EQ(risk_card::colorOf(InsightSeverity::critical), "error");
    EXPECT_EQ(risk_card::colorOf(InsightSeverity::high), "caution");
    EXPECT_EQ(risk_card::colorOf(InsightSeverity::medium), "mildCaution");
    EXPECT_EQ(risk_card::colorOf(InsightSeverity::low), "outline");
    EXPECT_EQ(risk_card::iconOf(InsightSeverity::critical), "error");
    EXPECT_EQ(risk_card::iconOf(InsightSeverity::high), "warning");
    EXPECT_EQ(risk_card::iconOf(InsightSeverity::medium), "info");
    EXPECT_EQ(risk_card::iconOf(InsightSeverity::low), "lightbulbOutline");
}

InsightEntity linked(const QString& id, std::optional<QString> url)
{
    return InsightEntity({.id = id,
                          .workspaceId = "w1",
                          .repositoryId = std::nullopt,
                          .type = InsightType::risk,
                          .severity = InsightSeverity::high,
                          .title = "T " + id,
                          .explanation = "E",
                          .evidence = QList<InsightEvidence>{},
                          .actionUrl = std::move(url),
                          .isDismissed = false,
                          .createdAt = QDateTime::fromMSecsSinceEpoch(0)});
}

TEST(RiskCardLinks, OnlyAnHttpsLinkThatCanBeOpenedIsOpened)
{
    ScreenContainer env({riskInsightsProvider.overrideWithValue(QList<InsightEntity>{
        linked("https", QString("https://github.com/acme/api/pull/7")),
        linked("http", QString("http://example.com/x")),
        linked("script", QString("javascript:alert(1)")),
        linked("broken", QString("https://exa mple.com/%%")),
        linked("none", std::nullopt),
    })});
    RisksListViewModel vm(env.container(), &env.router());
    ASSERT_EQ(vm.count(), 5);
    for (const char* id : {"http", "script", "broken", "none", "unknown"})
        vm.open(QString::fromLatin1(id));
    EXPECT_TRUE(env.opener->opened.isEmpty());
    env.opener->refuseAll = true;
    vm.open("https");
    EXPECT_TRUE(env.opener->opened.isEmpty());
    env.opener->refuseAll = false;

    test::ScreenHarness screen;
    ASSERT_TRUE(screen.loadScreen(kRisks, &vm));
    ASSERT_TRUE(screen.waitUntil([&] { return screen.isShown("risks.card.0"); }));
    screen.click("risks.card.0");
    ASSERT_EQ(env.opener->opened.size(), 1);
    EXPECT_EQ(env.opener->opened.first(), QUrl("https://github.com/acme/api/pull/7"));
}

// New insights change the cards by insight id: a dismissal is one card removed, and a card that
// stays is told only of what it shows anew.
TEST(RiskListModel, NewInsightsChangeTheCardsById)
{
    const auto risk = [](const char* id, InsightSeverity severity = InsightSeverity::high) {
        return linked(id, std::nullopt).copyWith({.severity = severity});
    };
    const QList<InsightEntity> start{risk("a"), risk("b"), risk("c")};
    test::expectRowChanges(
        [] { return std::make_unique<RiskListModel>(); },
        [](RiskListModel& model, const QList<InsightEntity>& insights) { model.setInsights(insights); },
        RiskListModel::InsightIdRole, start,
        {
            {"one dismissed", {risk("a"), risk("c")}, {"a", "c"}, {"remove 1"}},
            {"a new one first", {risk("n"), risk("a"), risk("b"), risk("c")}, {"n", "a", "b", "c"}, {"insert 0"}},
            {"one grown more severe, and so first",
             {risk("c", InsightSeverity::critical), risk("a"), risk("b")},
             {"c", "a", "b"},
             {"move 2 to 0", "change 0 severityColor,severityIcon"}},
            {"a new title and a link",
             {risk("a").copyWith({.title = "New"}), linked("b", QString("https://github.com/acme/api/pull/7")),
              risk("c")},
             {"a", "b", "c"},
             {"change 0 title", "change 1 hasLink"}},
            {"a creation time, which no card shows",
             {risk("a").copyWith({.createdAt = QDateTime::fromMSecsSinceEpoch(9)}), risk("b"), risk("c")},
             {"a", "b", "c"},
             {}},
        });
}

}  // namespace
}  // namespace kestrune
