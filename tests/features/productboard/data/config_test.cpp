// A workspace's Productboard configuration: the token in the keychain and never in the row,
// saving, disconnecting, a failing keychain delete, the connection test, the lists, and forgetting
// every workspace's token.
#include "push_fixture.h"

#include "platform/base/app_exception.h"
#include "support/failure_of.h"

using namespace kestrune;
using namespace kestrune::test;

namespace {

using StoreOperation = MemorySecureStore::Operation;

// Runs the Productboard service against a test database, an in-memory keychain and a fake server,
// and checks where the token ends up. Saving, reading and disconnecting go through the service,
// while the tests look into the database row and the keychain separately, because the token
// belongs in the keychain and the row's token column must stay blank. Failures are switched on per
// keychain operation to show what is left behind when a step fails. The constant is the keychain
// entry for workspace w1: a fixed prefix followed by the workspace id.
const QString kKeyW1 = QStringLiteral("productboard_api_token_w1");

class ProductboardConfigTest : public PushTest {
protected:
    // Reads the row straight from the database, past the service, so a test sees what is really
    // stored in the token column.
    std::optional<ProductboardConfig> storedRow(const QString& workspaceId = QStringLiteral("w1"))
    {
        return async::waitFor(database->getProductboardConfigByWorkspace(workspaceId));
    }
    // Reads through the service, which puts the token from the keychain into the result. Comparing
    // it with storedRow tells where a token came from.
    std::optional<ProductboardConfig> config(const QString& workspaceId = QStringLiteral("w1"))
    {
        return async::waitFor(service()->getConfig(workspaceId));
    }
};

TEST_F(ProductboardConfigTest, ALegacyTokenInTheColumnMovesToTheKeychainAndTheColumnIsBlanked)
{
    // A row with the token still in its column, and with the other fields filled so that the test
    // can see they survive the move.
    ProductboardConfigsCompanion legacy{.id = QString("c1"),
                                        .workspaceId = QString("w1"),
                                        .apiToken = kPushPbToken,
                                        .productId = std::optional<QString>("prod"),
                                        .productName = std::optional<QString>("Product"),
                                        .defaultFeatureId = std::optional<QString>("f"),
                                        .defaultFeatureName = std::optional<QString>("Feature"),
                                        .lastSyncedAt = std::optional<qint64>(42)};
    async::waitFor(database->upsertProductboardConfig(std::move(legacy)));

    // The read itself performs the move: nothing else runs between the insert above and the checks
    // on the keychain and the row.
    const std::optional<ProductboardConfig> got = config();

    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->apiToken, kPushPbToken);
    EXPECT_EQ(got->productId, std::optional<QString>("prod"));
    // The text form of a configuration may end up in a log, so it must leave the token out.
    EXPECT_FALSE(got->toString().contains(kPushPbToken));
    EXPECT_EQ(store->entries().value(kKeyW1), kPushPbToken);
    const std::optional<ProductboardConfig> row = storedRow();
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(row->apiToken, QString());
    EXPECT_EQ(row->id, "c1");
    EXPECT_EQ(row->productName, std::optional<QString>("Product"));
    EXPECT_EQ(row->defaultFeatureName, std::optional<QString>("Feature"));
    EXPECT_EQ(row->lastSyncedAt, std::optional<qint64>(42));
    // Read again, it comes from the keychain.
    EXPECT_EQ(config()->apiToken, kPushPbToken);
    // A workspace without a row has no configuration at all, which differs from a disconnected
    // one, whose configuration has an empty token.
    EXPECT_FALSE(config("w2").has_value());
}

TEST_F(ProductboardConfigTest, SavingKeepsTheTokenInTheKeychainAndDisconnectingRemovesItAndKeepsTheRow)
{
    // An earlier row with a product and a sync time, to show which parts of it a new save keeps.
    ProductboardConfigsCompanion earlier{.id = QString("c1"),
                                         .workspaceId = QString("w1"),
                                         .apiToken = QString(),
                                         .productId = std::optional<QString>("prod"),
                                         .lastSyncedAt = std::optional<qint64>(42)};
    async::waitFor(database->upsertProductboardConfig(std::move(earlier)));

    connect();
    std::optional<ProductboardConfig> row = storedRow();
    ASSERT_TRUE(row.has_value());
    // Saving updates the existing row: the id and the last sync time stay, while the product
    // chosen earlier is cleared.
    EXPECT_EQ(row->id, "c1");
    EXPECT_EQ(row->apiToken, QString());
    EXPECT_EQ(row->productId, std::nullopt);
    EXPECT_EQ(row->lastSyncedAt, std::optional<qint64>(42));
    EXPECT_EQ(store->entries().value(kKeyW1), kPushPbToken);
    EXPECT_EQ(config()->apiToken, kPushPbToken);

    // An empty token means disconnect. The keychain entry goes, and the row stays with its id.
    connect("w1", QString());
    EXPECT_FALSE(store->entries().contains(kKeyW1));
    row = storedRow();
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(row->id, "c1");
    EXPECT_EQ(config()->apiToken, QString());
    // The log line names the keychain entry and not the token.
    EXPECT_TRUE(capture.contains("TokenStorage.delete(" + kKeyW1 + "): deleted"));

    // A first save makes the row.
    connect("w2");
    ASSERT_TRUE(storedRow("w2").has_value());
    EXPECT_FALSE(storedRow("w2")->id.isEmpty());
}

TEST_F(ProductboardConfigTest, AFailingKeychainDeleteReachesTheCallerAndLeavesTheWorkspaceConnected)
{
    connect();
    store->setFailing(StoreOperation::remove, true);

    // Saving an empty token has to delete the keychain entry, so the failing delete surfaces here.
    // Swallowing it would report a disconnect while the token was still stored.
    EXPECT_THROW(async::waitFor(service()->saveConfig(QString(), QStringLiteral("w1"))), SecureStoreError);

    EXPECT_EQ(store->entries().value(kKeyW1), kPushPbToken);
    EXPECT_TRUE(capture.anyContains("TokenStorage.delete(" + kKeyW1 + ") error: "));
    // A failing write is the caller's too, and the row is not touched.
    store->setFailing(StoreOperation::write, true);
    EXPECT_THROW(async::waitFor(service()->saveConfig(QStringLiteral("pb_other"), QStringLiteral("w3"))),
                 SecureStoreError);
    // The missing row shows that a failed keychain write leaves no configuration behind; a row
    // saved regardless would describe a connection without a token.
    EXPECT_FALSE(storedRow("w3").has_value());
}

TEST_F(ProductboardConfigTest, TheConnectionTestSendsNothingWithoutATokenAndAsksProductboardWithOne)
{
    // Asked twice, first with no row at all and then with a row whose token is empty. Both answer
    // false without a request being sent.
    EXPECT_FALSE(async::waitFor(service()->testConnection(QStringLiteral("w1"))));
    connect("w1", QString());
    EXPECT_FALSE(async::waitFor(service()->testConnection(QStringLiteral("w1"))));
    EXPECT_TRUE(productboard.requests().empty());

    connect();
    productboard.enqueue("/products", FakeResponse::json(200, Json{{"data", Json::array()}}));
    EXPECT_TRUE(async::waitFor(service()->testConnection(QStringLiteral("w1"))));
    ASSERT_EQ(productboard.requests().size(), 1u);
    EXPECT_EQ(productboard.requests()[0].header("Authorization"), ("Bearer " + kPushPbToken).toUtf8());
    // A refused token is an answer and not an error: the 401 comes back as false and nothing is
    // thrown.
    productboard.enqueue("/products", FakeResponse::json(401, Json{{"message", "no"}}));
    EXPECT_FALSE(async::waitFor(service()->testConnection(QStringLiteral("w1"))));
}

TEST_F(ProductboardConfigTest, TheListsNeedAConnectionAndUseTheWorkspacesToken)
{
    // Generic because the two lists are tasks of different types. It returns the exception's text,
    // or "no failure" if the task succeeds, so that a failed comparison prints what happened.
    const auto notConfigured = [](auto task) {
        try {
            async::waitFor(std::move(task));
        } catch (const AppException& e) {
            return QString::fromUtf8(e.what());
        }
        return QStringLiteral("no failure");
    };
    EXPECT_EQ(notConfigured(service()->getFeatures(QStringLiteral("w1"))), "Exception: Productboard not configured");
    EXPECT_EQ(notConfigured(service()->getStatuses(QStringLiteral("w1"))), "Exception: Productboard not configured");
    // A disconnected workspace still has its row, so the service has to look at the token and not
    // merely at whether a row exists.
    connect("w1", QString());
    EXPECT_EQ(notConfigured(service()->getStatuses(QStringLiteral("w1"))), "Exception: Productboard not configured");
    EXPECT_TRUE(productboard.requests().empty());

    connect();
    productboard.enqueue("/feature-statuses",
                         FakeResponse::json(200, Json{{"data", Json::array({{{"id", "s1"}, {"name", "Planned"}}})}}));
    productboard.enqueue("/features",
                         FakeResponse::json(200, Json{{"data", Json::array({{{"id", "f1"}, {"name", "One"}}})}}));
    const QList<ProductboardStatus> statuses = async::waitFor(service()->getStatuses(QStringLiteral("w1")));
    const QList<ProductboardFeature> features = async::waitFor(service()->getFeatures(QStringLiteral("w1")));
    ASSERT_EQ(statuses.size(), 1);
    EXPECT_EQ(statuses[0].name(), "Planned");
    ASSERT_EQ(features.size(), 1);
    EXPECT_EQ(features[0].id(), "f1");
    // Both list requests must carry the token, not just the first.
    for (const RecordedRequest& request : productboard.requests())
        EXPECT_EQ(request.header("Authorization"), ("Bearer " + kPushPbToken).toUtf8());
}

TEST_F(ProductboardConfigTest, GetLinkReadsTheMilestonesLinkRow)
{
    // A milestone that was never linked gives an empty result and no exception.
    EXPECT_FALSE(async::waitFor(service()->getLink(QStringLiteral("m1"))).has_value());
    ProductboardMilestoneLinksCompanion row{.id = QString("l1"),
                                            .milestoneId = QString("m1"),
                                            .pbSubFeatureId = QString("sf1"),
                                            .pbFeatureId = QString("pf1"),
                                            .lastSyncedAt = qint64(5),
                                            .syncStatus = QString("synced")};
    async::waitFor(database->upsertProductboardLink(std::move(row)));
    EXPECT_EQ(async::waitFor(service()->getLink(QStringLiteral("m1")))->pbSubFeatureId, "sf1");
}

TEST_F(ProductboardConfigTest, ForgettingEveryTokenTriesEachWorkspaceAndReportsAFailure)
{
    connect("w1");
    connect("w2", QStringLiteral("pb_second"));
    // A workspace whose token got into the keychain without its row.
    WorkspacesCompanion workspace{.id = QString("w3"), .name = QString("Three"), .createdAt = qint64(1)};
    async::waitFor(database->insertWorkspace(std::move(workspace)));
    // Written directly to the token storage, so w3 has a keychain entry but no configuration row.
    // Going by the configuration rows alone would miss it.
    async::waitFor(container.read(tokenStorageProvider)->write("productboard_api_token_w3", "pb_third"));
    store->setFailing(StoreOperation::remove, true);

    // With deletes failing the call must throw, and the four entries are still there afterwards,
    // so the caller can try again.
    EXPECT_THROW(async::waitFor(service()->deleteAllTokens()), SecureStoreError);
    EXPECT_EQ(store->entries().size(), 4);  // the GitHub token and the three

    store->setFailing(StoreOperation::remove, false);
    async::waitFor(service()->deleteAllTokens());
    // The second attempt removes the three Productboard tokens, including w3's, and leaves the
    // GitHub token, which belongs to another connection.
    EXPECT_EQ(store->entries().keys(), QStringList({"github_token"}));
}

}  // namespace
