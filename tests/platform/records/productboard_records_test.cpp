// Reading Productboard's features and statuses, the status classifiers, and the copy the tree
// step makes.
#include "features/productboard/domain/productboard_feature.h"
#include "platform/records/errors.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace kestrune;

namespace {

// Malformed text makes the library throw its own parse error here, before any feature is read, so
// the literals in the failure cases must be valid JSON with only the wrong shape.
nlohmann::ordered_json parse(const char* text)
{
    return nlohmann::ordered_json::parse(text);
}

// The three classifiers are checked independently for each name, because they do not exclude one
// another and a name may match none of them.
TEST(ProductboardStatusClassifiers, LookForTheirWordsAnywhereInTheLowerCasedName)
{
    struct Case {
        const char* name;
        bool done;
        bool inProgress;
        bool planned;
    };
    // "Planned, building soon" is both in progress and planned, as it holds a word for each.
    // "Inprogress" matches nothing because the phrase is looked for with its space, and the empty
    // name matches nothing either.
    const Case cases[] = {
        {"Released", true, false, false},    {"In Development", false, true, false},
        {"Not done", true, false, false},  // the words are looked for, not understood
        {"SHIPPED", true, false, false},     {"Completed", true, false, false},
        {"In progress", false, true, false}, {"Building", false, true, false},
        {"Planned", false, false, true},     {"Candidate", false, false, true},
        {"Committed", false, false, true},   {"Planned, building soon", false, true, true},
        {"New idea", false, false, false},   {"Inprogress", false, false, false},
        {"", false, false, false},
    };
    for (const Case& c : cases) {
        // Adds the name to any failure message, since the assertions in the loop are the same
        // lines for every row.
        SCOPED_TRACE(c.name);
        const ProductboardStatus status({.id = "s", .name = QString::fromUtf8(c.name)});
        EXPECT_EQ(status.isDone(), c.done);
        EXPECT_EQ(status.isInProgress(), c.inProgress);
        EXPECT_EQ(status.isPlanned(), c.planned);
    }
}

TEST(ProductboardFeatureReading, ReadsEveryFieldFromProductboardsShape)
{
    // The answer deliberately carries a depth of 5 and a parent name, so the last two assertions
    // can show that reading ignores them and leaves the defaults of 0 and absent.
    const ProductboardFeature feature = ProductboardFeature::fromJson(parse(R"({
        "id": "f1", "name": "Checkout", "description": "<p>Pay</p>", "type": "subfeature",
        "parent": {"feature": {"id": "p1", "links": {"self": "https://api.productboard.com/features/p1"}}},
        "product": {"id": "prod-1"},
        "status": {"id": "s1", "name": "In Progress", "completed": false},
        "timeframe": {"startDate": "2024-03-05", "endDate": "2024-04-30T10:15:00Z", "granularity": "month"},
        "depth": 5, "parentName": "ignored"
    })"));

    EXPECT_EQ(feature.id(), "f1");
    EXPECT_EQ(feature.name(), "Checkout");
    EXPECT_EQ(feature.description(), "<p>Pay</p>");
    EXPECT_EQ(feature.parentId(), "p1");
    EXPECT_EQ(feature.productId(), "prod-1");
    // This stops the test when the status is absent, because the next lines dereference it.
    ASSERT_TRUE(feature.status().has_value());
    EXPECT_EQ(feature.status()->id(), "s1");
    EXPECT_EQ(feature.status()->name(), "In Progress");
    // A date alone is local midnight; a time with "Z" stays UTC.
    EXPECT_EQ(feature.startDate(), QDateTime(QDate(2024, 3, 5), QTime(0, 0)));
    // QDateTime's own equality compares instants only, so whether the value is local or UTC needs
    // a separate check.
    EXPECT_EQ(feature.startDate()->timeSpec(), Qt::LocalTime);
    EXPECT_EQ(feature.endDate(), QDateTime(QDate(2024, 4, 30), QTime(10, 15), Qt::UTC));
    EXPECT_EQ(feature.endDate()->timeSpec(), Qt::UTC);
    // Depth and parent name belong to the tree step, never to the answer.
    EXPECT_EQ(feature.depth(), 0);
    EXPECT_EQ(feature.parentName(), std::nullopt);
}

// Each row keeps a valid id and name and varies one optional part. Absent, null and some unusable
// values must read as absent instead of failing; the next test lists the shapes that do fail.
TEST(ProductboardFeatureReading, OptionalPartsAndTheirFallbacks)
{
    // Parent and product are compared by id, but status and dates only by presence, so the rows do
    // not pin which date or status was read.
    struct Case {
        const char* what;
        const char* json;
        std::optional<QString> parentId;
        std::optional<QString> productId;
        bool hasStatus;
        bool hasStart;
        bool hasEnd;
    };
    // The parent id comes from the nested feature first and from the parent's own id second: with
    // p3 nested and p2 plain the result is p3, and with a null nested id it is p2. The product
    // object likewise wins over the products list, whose first entry is the fallback. A product
    // that is plain text is passed over, giving pr1, and list entries that are not objects give no
    // product.
    const Case cases[] = {
        {"a bare feature", R"({"id":"f","name":"n"})", std::nullopt, std::nullopt, false, false, false},
        {"everything null",
         R"({"id":"f","name":"n","description":null,"parent":null,"product":null,"products":null,)"
         R"("status":null,"timeframe":null})",
         std::nullopt, std::nullopt, false, false, false},
        {"parent as a plain id", R"({"id":"f","name":"n","parent":{"id":"p2"}})", "p2", std::nullopt, false, false,
         false},
        {"parent feature id wins over a plain id",
         R"({"id":"f","name":"n","parent":{"feature":{"id":"p3"},"id":"p2"}})", "p3", std::nullopt, false, false,
         false},
        {"a null feature id falls back", R"({"id":"f","name":"n","parent":{"feature":{"id":null},"id":"p2"}})", "p2",
         std::nullopt, false, false, false},
        {"a component parent is no feature parent", R"({"id":"f","name":"n","parent":{"component":{"id":"c1"}}})",
         std::nullopt, std::nullopt, false, false, false},
        {"first of products", R"({"id":"f","name":"n","products":[{"id":"pr1"},{"id":"pr2"}]})", std::nullopt, "pr1",
         false, false, false},
        {"product wins over products", R"({"id":"f","name":"n","product":{"id":"pr0"},"products":[{"id":"pr1"}]})",
         std::nullopt, "pr0", false, false, false},
        {"product that is no object", R"({"id":"f","name":"n","product":"pr0","products":[{"id":"pr1"}]})",
         std::nullopt, "pr1", false, false, false},
        {"empty products", R"({"id":"f","name":"n","products":[]})", std::nullopt, std::nullopt, false, false, false},
        {"products of texts", R"({"id":"f","name":"n","products":["pr1"]})", std::nullopt, std::nullopt, false, false,
         false},
        {"a status", R"({"id":"f","name":"n","status":{"id":"s","name":"Done"}})", std::nullopt, std::nullopt, true,
         false, false},
        {"dates that do not parse", R"({"id":"f","name":"n","timeframe":{"startDate":"none","endDate":"soon"}})",
         std::nullopt, std::nullopt, false, false, false},
        {"only an end date", R"({"id":"f","name":"n","timeframe":{"startDate":null,"endDate":"2024-12-31"}})",
         std::nullopt, std::nullopt, false, false, true},
        {"a date-time with an offset", R"({"id":"f","name":"n","timeframe":{"startDate":"2024-01-02T03:04:05+02:00"}})",
         std::nullopt, std::nullopt, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ProductboardFeature feature = ProductboardFeature::fromJson(parse(c.json));
        // Comparing optionals covers both outcomes: an expected nullopt matches only an absent id,
        // and an expected text only a present, equal one.
        EXPECT_EQ(feature.parentId(), c.parentId);
        EXPECT_EQ(feature.productId(), c.productId);
        EXPECT_EQ(feature.status().has_value(), c.hasStatus);
        EXPECT_EQ(feature.startDate().has_value(), c.hasStart);
        EXPECT_EQ(feature.endDate().has_value(), c.hasEnd);
    }
}

TEST(ProductboardFeatureReading, WrongTypesFailWithATypeError)
{
    // The rows cover a root that is no object, required ids and names that are missing, null or of
    // another type, and optional parts of the wrong kind. Leniency has limits here: a parent given
    // as text fails although a product given as text does not, and a start date given as a number
    // fails although text that is no date reads as absent.
    const char* cases[] = {
        R"("just text")",
        R"({"name":"n"})",
        R"({"id":7,"name":"n"})",
        R"({"id":"f","name":null})",
        R"({"id":"f","name":"n","description":3})",
        R"({"id":"f","name":"n","parent":"p1"})",
        R"({"id":"f","name":"n","parent":{"id":5}})",
        R"({"id":"f","name":"n","parent":{"feature":"p1"}})",
        R"({"id":"f","name":"n","product":{"id":1}})",
        R"({"id":"f","name":"n","products":"pr1"})",
        R"({"id":"f","name":"n","products":{"id":"pr1"}})",
        R"({"id":"f","name":"n","status":"Done"})",
        R"({"id":"f","name":"n","status":{"id":"s"}})",
        R"({"id":"f","name":"n","timeframe":"2024"})",
        R"({"id":"f","name":"n","timeframe":{"startDate":20240101}})",
    };
    for (const char* json : cases) {
        SCOPED_TRACE(json);
        // The exact error type matters. A parse error from the JSON library, or any other
        // exception, would fail this expectation.
        EXPECT_THROW(ProductboardFeature::fromJson(parse(json)), TypeError);
    }
}

TEST(ProductboardFeatureCopy, SetsTheDepthAndKeepsTheParentNameUnlessANewOneIsGiven)
{
    // Every optional part is filled in, so a field the copy forgot would show up as a difference
    // below.
    const ProductboardFeature original = ProductboardFeature::fromJson(
        parse(R"({"id":"f","name":"n","description":"d","parent":{"id":"p"},"products":[{"id":"pr"}],)"
              R"("status":{"id":"s","name":"Done"},"timeframe":{"startDate":"2024-01-01","endDate":"2024-02-01"}})"));

    const ProductboardFeature named = original.copyWith(2, QStringLiteral("Parent"));
    EXPECT_EQ(named.depth(), 2);
    EXPECT_EQ(named.parentName(), "Parent");
    // This copies the already named feature, not the original, so leaving out the second argument
    // has a name to keep. The depth has to be passed each time and goes from 2 to 3.
    const ProductboardFeature kept = named.copyWith(3);
    EXPECT_EQ(kept.depth(), 3);
    EXPECT_EQ(kept.parentName(), "Parent");

    // Looping over pointers checks both copies, with and without a new name, against the same
    // expectations and without copying them again.
    for (const ProductboardFeature* copy : {&named, &kept}) {
        EXPECT_EQ(copy->id(), "f");
        EXPECT_EQ(copy->name(), "n");
        EXPECT_EQ(copy->description(), "d");
        EXPECT_EQ(copy->parentId(), "p");
        EXPECT_EQ(copy->productId(), "pr");
        EXPECT_EQ(copy->status()->id(), "s");
        EXPECT_EQ(copy->startDate(), original.startDate());
        EXPECT_EQ(copy->endDate(), original.endDate());
    }
    // The copies are separate values, so the source still has the depth it was read with.
    EXPECT_EQ(original.depth(), 0);
}

}  // namespace
