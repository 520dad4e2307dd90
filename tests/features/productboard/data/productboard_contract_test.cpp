// Productboard's published example bodies, served as they are: the client must read its answers
// and send what its request description expects. Skipped when the examples are not beside the
// checkout.
#include "productboard_test_support.h"
#include "support/published_examples.h"

#include <QDir>
#include <QFile>

using namespace kestrune;
using namespace kestrune::test;

namespace {

QString fixturesDirectory()
{
    return publishedExamplesPath(QStringLiteral("productboard"));
}

class ProductboardContract : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!QDir(fixturesDirectory()).exists())
            GTEST_SKIP() << publishedExamplesMissing(fixturesDirectory());
    }

    static QByteArray fixture(const char* name)
    {
        QFile file(fixturesDirectory() + QLatin1Char('/') + QLatin1String(name));
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error("missing fixture " + std::string(name));
        return file.readAll();
    }

    static FakeResponse answer(int status, const char* name)
    {
        return FakeResponse::bytes(status, fixture(name), "application/json");
    }
};

TEST_F(ProductboardContract, ReadsAListedFeatureWithItsParentStatusAndTimeframe)
{
    const nlohmann::ordered_json listing = nlohmann::ordered_json::parse(fixture("features-list.json").toStdString());
    const ProductboardFeature feature = ProductboardFeature::fromJson(listing["data"][0]);

    EXPECT_EQ(feature.id(), "00000000-0000-0000-0000-000000000000");
    EXPECT_EQ(feature.name(), "Zlack Messaging App");
    EXPECT_EQ(feature.description(), "<p>Custom <s>branding</s> for the agent and user portals.</p>");
    EXPECT_EQ(feature.parentId(), "00000000-0000-0000-0000-000000000000");
    ASSERT_TRUE(feature.status().has_value());
    EXPECT_EQ(feature.status()->name(), "In Progress");
    EXPECT_TRUE(feature.status()->isInProgress());
    EXPECT_EQ(feature.startDate(), QDateTime(QDate(2021, 1, 1), QTime(0, 0)));
    EXPECT_EQ(feature.endDate(), QDateTime(QDate(2021, 3, 31), QTime(0, 0)));
    EXPECT_EQ(feature.productId(), std::nullopt);
}

TEST_F(ProductboardContract, AListingWhoseNextLinkPagesByOffsetFollowsTheOffset)
{
    ProductboardHarness pb;
    pb.server.enqueue("/features", answer(200, "features-list.json"));
    pb.server.enqueue("/features",
                      FakeResponse::json(200, nlohmann::ordered_json{{"data", nlohmann::ordered_json::array()}}));

    // The example feature names itself as its parent, so it never hangs from a root.
    const QList<ProductboardFeature> features = await(pb.client->getFeatures());

    EXPECT_TRUE(features.isEmpty());
    ASSERT_EQ(pb.server.requests().size(), 2u);
    EXPECT_EQ(pb.server.requests()[1].rawQuery, "pageLimit=100&pageOffset=100");
}

TEST_F(ProductboardContract, ReadsStatusesProductsAndTheAnswersToCreateAndUpdate)
{
    ProductboardHarness pb;
    pb.server.enqueue("/feature-statuses", answer(200, "feature-statuses-list.json"));
    pb.server.enqueue("/products", answer(200, "products-list.json"));
    pb.server.enqueue("/features", answer(200, "features-create.json"));
    pb.server.enqueue("/features/00000000-0000-0000-0000-000000000000", answer(200, "features-update.json"));

    const QList<ProductboardStatus> statuses = await(pb.client->getStatuses());
    ASSERT_EQ(statuses.size(), 1);
    EXPECT_EQ(statuses[0].id(), "00000000-0000-0000-0000-000000000000");
    EXPECT_EQ(statuses[0].name(), "In Progress");

    EXPECT_TRUE(await(pb.client->testConnection()));

    const QDateTime start(QDate(2024, 3, 11), QTime(9, 0));
    const ProductboardFeature created =
        await(pb.client->createSubFeature("M", "d", "p", start, std::nullopt, std::nullopt));
    EXPECT_EQ(created.id(), "00000000-0000-0000-0000-000000000000");

    const ProductboardFeature updated =
        await(pb.client->updateFeature(created.id(), "M", "d", start, std::nullopt, std::nullopt));
    EXPECT_EQ(updated.id(), "00000000-0000-0000-0000-000000000000");
}

TEST_F(ProductboardContract, ErrorBodiesAreCarriedWordForWord)
{
    ProductboardHarness pb;
    pb.server.enqueue("/features", answer(400, "error-400.json"));
    pb.server.enqueue("/features/missing", answer(404, "error-404.json"));
    const QDateTime start(QDate(2024, 3, 11), QTime(9, 0));

    EXPECT_EQ(apiFailure(pb.client->createSubFeature("M", "d", "p", start, std::nullopt, std::nullopt)),
              "Failed to create sub-feature: 400 - " + QString::fromUtf8(fixture("error-400.json")));
    EXPECT_EQ(apiFailure(pb.client->updateFeature("missing", "M", "d", start, std::nullopt, std::nullopt)),
              "Failed to update feature: 404 - " + QString::fromUtf8(fixture("error-404.json")));
}

TEST_F(ProductboardContract, TheCreationBodyHasTheShapeOfThePublishedSubFeatureRequest)
{
    ProductboardHarness pb;
    pb.server.enqueue("/features", answer(201, "features-create.json"));
    nlohmann::json expected = nlohmann::json::parse(fixture("features-create-subfeature.request.json").toStdString());

    await(pb.client->createSubFeature(
        QString::fromStdString(expected["data"]["name"].get<std::string>()),
        QString::fromStdString(expected["data"]["description"].get<std::string>()),
        QString::fromStdString(expected["data"]["parent"]["feature"]["id"].get<std::string>()),
        QDateTime(QDate(2024, 3, 11), QTime(8, 0)), QDateTime(QDate(2024, 4, 5), QTime(17, 0)),
        ProductboardStatus({.id = "status-1", .name = "In Progress"})));

    // We name the status by id, where the example names it by name; the rest is the same.
    expected["data"]["status"] = {{"id", "status-1"}};
    ASSERT_EQ(pb.server.requests().size(), 1u);
    EXPECT_EQ(nlohmann::json::parse(pb.server.requests()[0].body.toStdString()), expected);
}

}  // namespace
