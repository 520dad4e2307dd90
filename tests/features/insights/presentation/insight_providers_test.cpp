// The insight providers over stored insight rows on a temporary file: the mapping of a row, the
// hero (stored, or the most severe), the risk list without it, dismissing, and rows that name no
// type or severity.
#include "features/insights/presentation/insight_providers.h"
#include "features/insights/presentation/insights_controller.h"

#include "platform/async/task.h"
#include "support/fixed_clock.h"
#include "support/temp_data_folder.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <memory>

using namespace kestrune;
using namespace kestrune::test;

namespace {

QStringList titlesOf(const QList<InsightEntity>& insights)
{
    QStringList titles;
    for (const InsightEntity& insight : insights)
        titles << insight.title();
    return titles;
}

class InsightProvidersTest : public ::testing::Test {
protected:
    InsightProvidersTest()
    {
        storeWorkspace("w1");
        // Keeps the derived providers following the stream.
        heroWatch = container.listen(heroInsightProvider, [](const std::optional<InsightEntity>&) {});
        riskWatch = container.listen(riskInsightsProvider, [](const QList<InsightEntity>&) {});
    }

    void storeWorkspace(const QString& id)
    {
        WorkspacesCompanion workspace{.id = id, .name = "Main", .createdAt = clock.now().toMSecsSinceEpoch()};
        async::waitFor(database->insertWorkspace(std::move(workspace)));
    }

    void store(const QString& title, const QString& type, qint64 severity, bool dismissed = false,
               const QString& workspaceId = "w1")
    {
        InsightsCompanion row{.id = workspaceId + "-" + title,
                              .workspaceId = workspaceId,
                              .repositoryId = std::optional<QString>("r1"),
                              .type = type,
                              .severity = severity,
                              .title = title,
                              .explanation = "About " + title,
                              .evidence = std::optional<QString>("Open PRs: 12"),
                              .isDismissed = dismissed,
                              .createdAt = clock.now().toMSecsSinceEpoch()};
        async::waitFor(database->insertInsight(std::move(row)));
    }

    // Selects the workspace and waits for the stream's first answer.
    AsyncValue<QList<InsightEntity>> selectAndSettle(const QString& workspaceId = "w1")
    {
        container.notifier(selectedWorkspaceIdProvider)->set(workspaceId);
        EXPECT_TRUE(waitUntil([&] { return !container.read(workspaceInsightsProvider).isLoading(); }));
        return container.read(workspaceInsightsProvider);
    }

    std::optional<QString> heroTitle()
    {
        const std::optional<InsightEntity> hero = container.read(heroInsightProvider);
        return hero ? std::optional<QString>(hero->title()) : std::nullopt;
    }

    TempDataFolder dataFolder;
    FixedClock clock{localTime(2024, 5, 6, 9, 30, 0, 250)};
    std::shared_ptr<AppDatabase> database = std::make_shared<AppDatabase>();
    ProviderContainer container{{databaseProvider.overrideWithValue(database)}};
    Subscription heroWatch;
    Subscription riskWatch;
};

TEST_F(InsightProvidersTest, WithoutAWorkspaceNothingIsShown)
{
    store("Stale", "risk", 3);

    EXPECT_TRUE(async::waitFor(container.future(workspaceInsightsProvider)).isEmpty());
    EXPECT_EQ(container.read(heroInsightProvider), std::nullopt);
    EXPECT_TRUE(container.read(riskInsightsProvider).isEmpty());
}

TEST_F(InsightProvidersTest, ARowReadsBackWithoutEvidenceOrActionUrl)
{
    store("Stale", "risk", 3);
    store("Gone", "risk", 4, true);

    const QList<InsightEntity> insights = selectAndSettle().requireValue();

    ASSERT_EQ(insights.size(), 1);
    EXPECT_EQ(insights.first(), InsightEntity({.id = "w1-Stale",
                                               .workspaceId = "w1",
                                               .repositoryId = "r1",
                                               .type = InsightType::risk,
                                               .severity = InsightSeverity::high,
                                               .title = "Stale",
                                               .explanation = "About Stale",
                                               .evidence = QList<InsightEvidence>(),
                                               .actionUrl = std::nullopt,
                                               .isDismissed = false,
                                               .createdAt = clock.now()}));
}

TEST_F(InsightProvidersTest, TheStoredHeroLeavesTheRiskList)
{
    store("Hero", "hero", 3);
    store("Critical", "risk", 4);
    store("Medium", "risk", 2);
    store("Active", "info", 1);
    selectAndSettle();

    // Stored as hero wins over a more severe risk.
    EXPECT_EQ(heroTitle(), "Hero");
    EXPECT_EQ(titlesOf(container.read(riskInsightsProvider)), (QStringList{"Critical", "Medium"}));
}

TEST_F(InsightProvidersTest, WithoutAStoredHeroTheMostSevereIsTheHero)
{
    const struct {
        const char* name;
        QList<std::pair<QString, qint64>> rows;  // type and severity; the title is "<type> <severity>"
        QString hero;
        QStringList risks;
    } cases[] = {
        {"a critical risk", {{"risk", 3}, {"risk", 4}, {"info", 2}}, "risk 4", {"risk 3"}},
        // Info insights are never in the risk list, also when one of them is the hero.
        {"an info above the risks", {{"info", 4}, {"risk", 2}, {"info", 1}}, "info 4", {"risk 2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString workspace = QString::fromUtf8(c.name);
        storeWorkspace(workspace);
        for (const auto& [type, severity] : c.rows)
            store(QStringLiteral("%1 %2").arg(type).arg(severity), type, severity, false, workspace);
        selectAndSettle(workspace);

        EXPECT_EQ(heroTitle(), c.hero);
        EXPECT_EQ(titlesOf(container.read(riskInsightsProvider)), c.risks);
    }
}

TEST_F(InsightProvidersTest, DismissingTheHeroPromotesTheNextAtOnce)
{
    // Two hero rows from different syncs: the more severe one is the hero, the other is shown nowhere.
    store("Older hero", "hero", 2);
    store("Hero", "hero", 4);
    store("Risk", "risk", 3);
    selectAndSettle();
    ASSERT_EQ(heroTitle(), "Hero");
    EXPECT_EQ(titlesOf(container.read(riskInsightsProvider)), QStringList{"Risk"});
    auto controller = container.notifier(insightsControllerProvider);

    async::waitFor(controller->dismissInsight("w1-Hero"));
    ASSERT_TRUE(waitUntil([&] { return heroTitle() == "Older hero"; }));
    EXPECT_EQ(titlesOf(container.read(riskInsightsProvider)), QStringList{"Risk"});

    async::waitFor(controller->dismissInsight("w1-Older hero"));
    ASSERT_TRUE(waitUntil([&] { return heroTitle() == "Risk"; }));
    EXPECT_TRUE(container.read(riskInsightsProvider).isEmpty());
    // Only the flag changed.
    const std::vector<Insight> rows = async::waitFor(database->selectRows(database->insights(), Query()));
    ASSERT_EQ(rows.size(), 3u);
    for (const Insight& row : rows)
        EXPECT_EQ(row.isDismissed, row.title != "Risk") << row.title.toStdString();
}

TEST_F(InsightProvidersTest, ARowNamingNoTypeOrSeverityIsTheStreamsError)
{
    const struct {
        const char* type;
        qint64 severity;
    } cases[] = {{"legend", 3}, {"risk", 7}, {"risk", 0}, {"risk", (qint64(1) << 32) + 3}};
    for (const auto& c : cases) {
        const QString workspace = QStringLiteral("%1 %2").arg(c.type).arg(c.severity);
        SCOPED_TRACE(workspace.toStdString());
        storeWorkspace(workspace);
        store("Fine", "risk", 3, false, workspace);
        store("Odd", c.type, c.severity, false, workspace);

        const AsyncValue<QList<InsightEntity>> insights = selectAndSettle(workspace);

        EXPECT_TRUE(insights.hasError());
        EXPECT_EQ(container.read(heroInsightProvider), std::nullopt);
        EXPECT_TRUE(container.read(riskInsightsProvider).isEmpty());
    }
}

}  // namespace
