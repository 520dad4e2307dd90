#pragma once
// The Productboard push as the application wires it: Productboard and GitHub played by two
// loopback fake servers, the keychain by an in-memory store, the database by a file in a
// temporary data folder, signed in to GitHub. Every test checks that neither token reached a
// log line.

#include "core/auth/auth_provider.h"
#include "core/auth/token_storage.h"
#include "core/network/github_endpoints.h"
#include "features/productboard/data/productboard_sync_service.h"
#include "platform/async/task.h"
#include "platform/storage/memory_secure_store.h"
#include "support/fixed_clock.h"
#include "support/http/fake_http_server.h"
#include "support/log_capture.h"
#include "support/milestone_builders.h"
#include "support/temp_data_folder.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kestrune::test {

using Json = nlohmann::ordered_json;

inline const QString kPushPbToken = QStringLiteral("pb_PushSecretToken0123456789");
inline const QString kPushGitHubToken = QStringLiteral("ghp_PushSecretToken0123456789abcdef");

inline ProductboardStatus pbStatus(const char* id, const char* name)
{
    return ProductboardStatus({.id = QString::fromUtf8(id), .name = QString::fromUtf8(name)});
}

inline QList<ProductboardStatus> pbStatuses()
{
    return {pbStatus("s1", "Planned"), pbStatus("s2", "In progress"), pbStatus("s3", "Done")};
}

inline IssueReferenceEntity pbReference(qint64 number, IssueReferenceSection section, std::optional<IssueState> state,
                                        std::optional<qint64> points, std::optional<QString> title = std::nullopt,
                                        bool blocked = false)
{
    return issueReferenceWith({
        .id = QStringLiteral("ref-%1").arg(number),
        .section = section,
        .issueNumber = number,
        .state = state,
        .title = std::move(title),
        .storyPoints = points,
        .isBlocked = blocked,
    });
}

inline SlippageRiskEntity pbRisk(const QString& title)
{
    return slippageRiskWith({
        .id = QStringLiteral("risk-") + title,
        .riskType = SlippageRiskType::blocked,
        .title = title,
        .explanation = QStringLiteral("Why"),
        .detectedAt = localTime(2024, 5, 1, 10),
    });
}

// A milestone with only what a test gives; no description, no dates, no references.
inline MilestoneEntity pbMilestone(QList<IssueReferenceEntity> references = {},
                                   std::optional<QDateTime> commitDate = std::nullopt,
                                   QList<SlippageRiskEntity> risks = {},
                                   std::optional<QString> description = std::nullopt,
                                   MilestoneState state = MilestoneState::active)
{
    return milestoneWith({
        .title = QStringLiteral("Launch"),
        .description = std::move(description),
        .commitDate = std::move(commitDate),
        .state = state,
        .issueReferences = std::move(references),
        .slippageRisks = std::move(risks),
    });
}

class PushTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        async::waitFor(container.notifier(authStateProvider)->signInWithToken(kPushGitHubToken));
        capture.clear();
    }
    void TearDown() override
    {
        EXPECT_NO_SECRET_IN_LOG(capture, kPushPbToken);
        EXPECT_NO_SECRET_IN_LOG(capture, kPushGitHubToken);
    }

    std::shared_ptr<ProductboardSyncService> service() { return container.read(productboardSyncServiceProvider); }
    void connect(const QString& workspaceId = QStringLiteral("w1"), const QString& token = kPushPbToken)
    {
        async::waitFor(service()->saveConfig(token, workspaceId));
    }
    void storePlanningRepository(std::optional<QString> owner = QStringLiteral("acme"),
                                 std::optional<QString> name = QStringLiteral("plan"))
    {
        PlanningRepositoriesCompanion row{
            .id = QString("p1"), .workspaceId = QString("w1"), .owner = owner, .name = name};
        async::waitFor(database->insertPlanningRepository(std::move(row)));
    }
    void storeActivity(const QString& id, const QString& referenceId, const char* type, const QString& login,
                       const QDateTime& date)
    {
        IssueActivitiesCompanion row{.id = id,
                                     .issueReferenceId = referenceId,
                                     .activityType = QString::fromUtf8(type),
                                     .actorLogin = login,
                                     .activityDate = date.toMSecsSinceEpoch()};
        async::waitFor(database->upsertIssueActivity(std::move(row)));
    }
    // The milestone issue on GitHub, with `body`; its edit is answered with 200.
    void serveIssue(const Json& body)
    {
        github.enqueue("/repos/acme/plan/issues/7", FakeResponse::json(200, Json{{"number", 7}, {"body", body}}));
        github.enqueue("/repos/acme/plan/issues/7", FakeResponse::json(200, Json{{"number", 7}}));
    }
    static FakeResponse featureAnswer(const char* id, int status = 201)
    {
        return FakeResponse::json(status, Json{{"data", {{"id", id}, {"name", "Launch"}}}});
    }

    SyncResult push(const MilestoneEntity& milestone, std::optional<ProductboardStatus> initialStatus = std::nullopt,
                    std::optional<QList<ProductboardStatus>> statuses = pbStatuses())
    {
        return async::waitFor(service()->pushMilestone(milestone, QStringLiteral("pf1"), QStringLiteral("Parent"),
                                                       std::move(initialStatus), std::move(statuses),
                                                       QStringLiteral("w1")));
    }
    std::optional<ProductboardMilestoneLink> link()
    {
        return async::waitFor(database->getProductboardLinkByMilestone(QStringLiteral("m1")));
    }
    // The push's own lines, without the "[ProductboardSync] " of the capture.
    QStringList pushLog() const
    {
        QStringList found;
        for (const log::Record& record : capture.records())
            if (record.source == QLatin1String("ProductboardSync"))
                found << record.message;
        return found;
    }

    TempDataFolder dataFolder;
    FixedClock clock{localTime(2024, 5, 6, 9, 30)};
    LogCapture capture;
    FakeHttpServer github;
    FakeHttpServer productboard;
    std::shared_ptr<MemorySecureStore> store = std::make_shared<MemorySecureStore>();
    std::shared_ptr<AppDatabase> database = std::make_shared<AppDatabase>();
    ProviderContainer container{{
        secureStoreProvider.overrideWithValue(std::shared_ptr<SecureStore>(store)),
        gitHubEndpointsProvider.overrideWithValue(GitHubEndpoints{github.baseUrl(), github.baseUrl() + "/graphql"}),
        productboardApiRootProvider.overrideWithValue(productboard.baseUrl()),
        databaseProvider.overrideWithValue(database),
    }};
};

}  // namespace kestrune::test
