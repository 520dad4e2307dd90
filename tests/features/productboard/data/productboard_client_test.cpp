// The Productboard client against a loopback server: what it sends, which answers it accepts,
// how it pages, and the tree it arranges the features into.
#include "productboard_test_support.h"

#include "platform/http/http_error.h"
#include "platform/json/json_decode.h"
#include "platform/records/errors.h"

#include <QTcpServer>

using namespace kestrune;
using namespace kestrune::test;

namespace {

// The hours are there to be dropped: requests carry only the day, as 2024-03-05 and 2024-11-29.
const QDateTime kStart(QDate(2024, 3, 5), QTime(9, 0));
const QDateTime kEnd(QDate(2024, 11, 29), QTime(18, 0));

// Checks the three headers that the client's requests carry. A missing header fails like a wrong
// one, and the path is printed to tell which request it was.
void expectProductboardHeaders(const RecordedRequest& request, const QString& token = kPbToken)
{
    EXPECT_EQ(request.header("Authorization"), ("Bearer " + token).toUtf8()) << request.path.toStdString();
    EXPECT_EQ(request.header("Content-Type"), QByteArray("application/json")) << request.path.toStdString();
    EXPECT_EQ(request.header("X-Version"), QByteArray("1")) << request.path.toStdString();
}

ProductboardStatus status(const char* id, const char* name)
{
    return ProductboardStatus({.id = QString::fromUtf8(id), .name = QString::fromUtf8(name)});
}

// ---- listing features ---------------------------------------------------------------------------

TEST(ProductboardFeatures, FollowsTheCursorOfLinksNextAndEndsWhenTheSecondPageNamesNone)
{
    struct Case {
        const char* what;
        // An empty optional and a JSON null are different cases: the first leaves the key out of
        // the answer, the second sends it with the value null.
        std::optional<nlohmann::ordered_json> secondPageNext;  // nullopt: no "links" at all
    };
    const Case cases[] = {
        {"no links", std::nullopt},
        {"next is null", nlohmann::ordered_json(nullptr)},
        {"next without a cursor", "https://api.productboard.com/features?pageLimit=100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new server for each case keeps the request count and the queued answers of one case
        // out of the next.
        ProductboardHarness pb;
        // The cursor arrives encoded and must go back out as the same value, encoded again.
        pb.server.enqueue(FakeResponse::json(
            200, page({featureJson("f1", "One")},
                      "https://api.productboard.com/features?pageLimit=100&pageCursor=ab%2Bc%2Fd%3D%3D%20e")));
        nlohmann::ordered_json second = page({featureJson("f2", "Two")});
        // Assigning through both keys creates the links object, so it exists only in the cases
        // that set a next value.
        if (c.secondPageNext)
            second["links"]["next"] = *c.secondPageNext;
        pb.server.enqueue(FakeResponse::json(200, second));

        const QList<ProductboardFeature> features = await(pb.client->getFeatures());

        // Each line reads name, depth, then the parent's name, with a dash for a root.
        EXPECT_EQ(treeLines(features), QStringList({"One@0<-", "Two@0<-"}));
        const auto& requests = pb.server.requests();
        ASSERT_EQ(requests.size(), 2u);
        EXPECT_EQ(requests[0].method, "GET");
        EXPECT_EQ(requests[0].path, "/features");
        EXPECT_EQ(requests[0].rawQuery, "pageLimit=100");
        // The link names the public host, yet the second request arrives at the loopback server.
        // Only the cursor is taken from the link; the address stays the client's own.
        EXPECT_EQ(requests[1].path, "/features");
        // The cursor's real value is "ab+c/d== e". Sent without encoding, its plus sign could be
        // read as a space and the server would look up a different cursor.
        EXPECT_EQ(requests[1].rawQuery, "pageLimit=100&pageCursor=ab%2Bc%2Fd%3D%3D%20e");
        for (const RecordedRequest& request : requests)
            expectProductboardHeaders(request);
    }
}

// Cursors A, B, A would go round for ever if the client only checked that a next link is present.
// It has to remember the cursors it has already followed.
TEST(ProductboardFeatures, StopsPagingWhenACursorComesBackAgain)
{
    ProductboardHarness pb;
    const auto next = [](const char* cursor) {
        return "https://api.productboard.com/features?pageCursor=" + std::string(cursor);
    };
    pb.server.enqueue(FakeResponse::json(200, page({featureJson("f1", "One")}, next("A"))));
    pb.server.enqueue(FakeResponse::json(200, page({featureJson("f2", "Two")}, next("B"))));
    pb.server.enqueue(FakeResponse::json(200, page({featureJson("f3", "Three")}, next("A"))));
    // Answers requests once the three queued pages are used up. A client that followed A a second
    // time would get this 500 and the listing would fail.
    pb.server.setHandler([](const RecordedRequest&) { return FakeResponse::json(500, {{"error", "paged too far"}}); });

    const QList<ProductboardFeature> features = await(pb.client->getFeatures());

    // The third page counts even though its next link is refused. The names come out sorted, so
    // Three stands before Two although it was listed later.
    EXPECT_EQ(treeLines(features), QStringList({"One@0<-", "Three@0<-", "Two@0<-"}));
    ASSERT_EQ(pb.server.requests().size(), 3u);
    // The links in this test carry no page limit, so the client adds it to each request itself.
    EXPECT_EQ(pb.server.requests()[1].rawQuery, "pageLimit=100&pageCursor=A");
    EXPECT_EQ(pb.server.requests()[2].rawQuery, "pageLimit=100&pageCursor=B");
}

TEST(ProductboardFeatures, AFailingLaterPageFailsTheWholeListing)
{
    ProductboardHarness pb;
    pb.server.enqueue(FakeResponse::json(
        200, page({featureJson("f1", "One")}, "https://api.productboard.com/features?pageCursor=next")));
    pb.server.enqueue(FakeResponse::json(500, {{"errors", nlohmann::ordered_json::array()}}));

    // The feature from the first page is discarded with the error. A partial list would look
    // complete to the caller.
    EXPECT_EQ(apiFailure(pb.client->getFeatures()), "Failed to fetch features: 500");
    // Two requests mean the failed page is not tried again.
    EXPECT_EQ(pb.server.requests().size(), 2u);
}

TEST(ProductboardFeatures, ArrangesATreeOfRootsAndChildrenSortedByCodeUnits)
{
    ProductboardHarness pb;
    // Spread over two pages, children before their parents, to show the tree is built from the
    // whole listing. Equal names keep the order they were listed in.
    pb.server.enqueue(FakeResponse::json(
        200, page({featureJson("c-beta", "zeta", "beta"), featureJson("g1", "grand", "c-alpha-2"),
                   featureJson("c-alpha-2", "Child", "Alpha"), featureJson("beta", "beta"),
                   featureJson("c-alpha-1", "child", "Alpha"), featureJson("dup-1", "Same", "alpha")},
                  "https://api.productboard.com/features?pageCursor=2")));
    // The name begins with a letter outside ASCII, to show where such names sort.
    nlohmann::ordered_json plainParent = featureJson("c-alpha-lower", "Éclair");
    plainParent["parent"] = {{"id", "alpha"}};  // the older shape, without "feature"
    pb.server.enqueue(FakeResponse::json(
        200, page({featureJson("alpha", "alpha"), featureJson("Alpha", "Alpha"), plainParent,
                   featureJson("dup-2", "Same", "alpha"), featureJson("c-alpha-3", "Child", "Alpha")})));

    const QList<ProductboardFeature> features = await(pb.client->getFeatures());

    // Each parent is followed by its whole subtree before the next sibling. Capitals sort before
    // small letters, so Alpha comes before alpha, and É (201) comes after S (83). Ids are compared
    // with case too: "Alpha" and "alpha" are two parents with their own children.
    EXPECT_EQ(treeLines(features), QStringList({
                                       "Alpha@0<-",
                                       "Child@1<Alpha",
                                       "grand@2<Child",
                                       "Child@1<Alpha",
                                       "child@1<Alpha",
                                       "alpha@0<-",
                                       "Same@1<alpha",
                                       "Same@1<alpha",
                                       "Éclair@1<alpha",
                                       "beta@0<-",
                                       "zeta@1<beta",
                                   }));
    // Equal names in listed order: c-alpha-2 before c-alpha-3, dup-1 before dup-2.
    ASSERT_EQ(features.size(), 11);
    EXPECT_EQ(features[1].id(), "c-alpha-2");
    EXPECT_EQ(features[3].id(), "c-alpha-3");
    EXPECT_EQ(features[6].id(), "dup-1");
    EXPECT_EQ(features[7].id(), "dup-2");
    // Two features are called Child, so the tree lines can't say which of them holds grand. The
    // parent id can.
    EXPECT_EQ(features[2].parentId(), "c-alpha-2");
    EXPECT_EQ(features[0].parentId(), std::nullopt);
}

TEST(ProductboardFeatures, LeavesOutFeaturesWhoseParentsNeverLeadToARoot)
{
    ProductboardHarness pb;
    // The tree is walked down from the features that have no parent. That walk reaches Root and
    // Kid. Orphan's parent is not in the list, the two loop features only lead to each other, and
    // Self leads to itself, so they and everything below them are dropped without an error.
    pb.server.enqueue(FakeResponse::json(200, page({
                                                  featureJson("root", "Root"),
                                                  featureJson("kid", "Kid", "root"),
                                                  featureJson("orphan", "Orphan", "not-listed"),
                                                  featureJson("orphan-kid", "Orphan kid", "orphan"),
                                                  featureJson("loop-a", "Loop A", "loop-b"),
                                                  featureJson("loop-b", "Loop B", "loop-a"),
                                                  featureJson("loop-kid", "Loop kid", "loop-a"),
                                                  featureJson("self", "Self", "self"),
                                              })));

    const QList<ProductboardFeature> features = await(pb.client->getFeatures());

    EXPECT_EQ(treeLines(features), QStringList({"Root@0<-", "Kid@1<Root"}));
}

TEST(ProductboardFeatures, PlacesEachListedFeatureOnceEvenWhenIdsRepeat)
{
    // Two listed features with one id, one the other's child, would otherwise expand each other
    // without end.
    ProductboardHarness pb;
    pb.server.enqueue(FakeResponse::json(
        200, page({featureJson("x", "Top"), featureJson("x", "Again", "x"), featureJson("y", "Leaf", "x")})));

    const QList<ProductboardFeature> features = await(pb.client->getFeatures());

    // Leaf names x as its parent, and both Top and Again have that id. It must appear once, under
    // Top at depth 1, and not again below Again.
    EXPECT_EQ(treeLines(features), QStringList({"Top@0<-", "Again@1<Top", "Leaf@1<Top"}));
}

TEST(ProductboardFeatures, AnswersItCannotReadFailTheWholeListing)
{
    struct Case {
        const char* what;
        QByteArray body;
        // Separates text that is not JSON at all from JSON that parses but has the wrong shape.
        bool formatError;  // the JSON decoder's error rather than a type error
    };
    // An empty body counts as unreadable JSON, and missing data is an error rather than an empty
    // list. The last case has a valid empty list, so only its numeric next value can cause the
    // failure.
    const Case cases[] = {
        {"not JSON", "<html>busy</html>", true},
        {"an empty answer", "", true},
        {"data is an object", R"({"data":{"id":"f1","name":"One"}})", false},
        {"data is missing", R"({"links":{}})", false},
        {"a feature is not an object", R"({"data":["f1"]})", false},
        {"a feature without a name", R"({"data":[{"id":"f1"}]})", false},
        {"a feature with a numeric id", R"({"data":[{"id":7,"name":"Seven"}]})", false},
        {"next is not text", R"({"data":[],"links":{"next":5}})", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProductboardHarness pb;
        pb.server.enqueue(FakeResponse::bytes(200, c.body, "application/json"));
        // The expected exception type depends on the case, so each handler checks the flag. An
        // exception of another type leaves the test body and fails the test.
        try {
            await(pb.client->getFeatures());
            ADD_FAILURE() << "no error";
        } catch (const json::FormatError&) {
            EXPECT_TRUE(c.formatError);
        } catch (const TypeError&) {
            EXPECT_FALSE(c.formatError);
        }
    }
}

// ---- statuses -----------------------------------------------------------------------------------

TEST(ProductboardStatuses, ListsTheStatusesInTheAnswersOrderFromOneRequest)
{
    ProductboardHarness pb;
    // The answer is bound to its path, which is how this test checks the address. It also offers a
    // next link, to show that the status list does not follow one.
    pb.server.enqueue(
        "/feature-statuses",
        FakeResponse::json(200, {{"data",
                                  {{{"id", "s2"}, {"name", "Planned"}, {"completed", false}},
                                   {{"id", "s1"}, {"name", "Released"}, {"completed", true}}}},
                                 {"links", {{"next", "https://api.productboard.com/feature-statuses?pageCursor=x"}}}}));

    const QList<ProductboardStatus> statuses = await(pb.client->getStatuses());

    // s2 stays ahead of s1, so the list is not sorted by id.
    ASSERT_EQ(statuses.size(), 2);
    EXPECT_EQ(statuses[0].id(), "s2");
    EXPECT_EQ(statuses[0].name(), "Planned");
    EXPECT_EQ(statuses[1].id(), "s1");
    ASSERT_EQ(pb.server.requests().size(), 1u);
    EXPECT_EQ(pb.server.requests()[0].method, "GET");
    // Unlike the feature listing, this request sends no page limit.
    EXPECT_EQ(pb.server.requests()[0].rawQuery, "");
    expectProductboardHeaders(pb.server.requests()[0]);
}

TEST(ProductboardStatuses, AnyStatusButTwoHundredFails)
{
    // The body is a valid empty list each time, so only the status code can be the reason for the
    // failure. Even 201 is refused.
    for (int code : {201, 401, 404, 500}) {
        SCOPED_TRACE(code);
        ProductboardHarness pb;
        pb.server.enqueue(FakeResponse::json(code, {{"data", nlohmann::ordered_json::array()}}));
        EXPECT_EQ(apiFailure(pb.client->getStatuses()), "Failed to fetch statuses: " + QString::number(code));
    }
}

TEST(ProductboardStatuses, AStatusWithoutATextNameFailsTheList)
{
    ProductboardHarness pb;
    // The first entry is good and the second has a null name. The list fails as a whole instead of
    // leaving out the bad entry.
    pb.server.enqueue(FakeResponse::bytes(200, R"({"data":[{"id":"s1","name":"Done"},{"id":"s2","name":null}]})",
                                          "application/json"));
    EXPECT_THROW(await(pb.client->getStatuses()), TypeError);
}

// ---- token check --------------------------------------------------------------------------------

TEST(ProductboardConnection, AnswersTrueOnlyForTwoHundred)
{
    struct Case {
        int status;
        bool expected;
    };
    // 201 is also a success in HTTP, but it does not count as a working connection here.
    for (const Case c : {Case{200, true}, Case{201, false}, Case{401, false}, Case{403, false}, Case{500, false}}) {
        SCOPED_TRACE(c.status);
        ProductboardHarness pb;
        pb.server.enqueue("/products", FakeResponse::json(c.status, {{"data", nlohmann::ordered_json::array()}}));
        EXPECT_EQ(await(pb.client->testConnection()), c.expected);
        ASSERT_EQ(pb.server.requests().size(), 1u);
        EXPECT_EQ(pb.server.requests()[0].path, "/products");
        expectProductboardHeaders(pb.server.requests()[0]);
    }
}

TEST(ProductboardConnection, SendsNothingWithoutATokenAndTurnsFailuresIntoFalse)
{
    ProductboardHarness withoutToken(std::nullopt);
    // The other operations fail with an error when no token is set. This one answers false.
    EXPECT_FALSE(await(withoutToken.client->testConnection()));
    EXPECT_TRUE(withoutToken.server.requests().empty());

    // Nothing listens on the port of a server that has just closed.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    // The port has to be read before closing, because a server that no longer listens reports port
    // 0.
    const quint16 port = closed.serverPort();
    closed.close();
    ProductboardClient unreachable(QStringLiteral("http://127.0.0.1:%1").arg(port));
    unreachable.setApiToken(kPbToken);
    // The refused connection becomes false here, while getFeatures passes the same failure on to
    // its caller.
    EXPECT_FALSE(await(unreachable.testConnection()));

    // A token containing a line break cannot be sent; that too is just "no".
    ProductboardHarness broken(QStringLiteral("abc\r\nX-Injected: 1"));
    EXPECT_FALSE(await(broken.client->testConnection()));
    // The line break would end the Authorization header and start a second one, so the request
    // must stop before anything reaches the server.
    EXPECT_TRUE(broken.server.requests().empty());
}

TEST(ProductboardConnection, AnEmptyTokenIsStillSentForProductboardToJudge)
{
    // An empty string is a token that is set, unlike nullopt, so the request goes out. The braces
    // matter: with round brackets this line would declare a function instead of an object.
    ProductboardHarness pb{QString()};
    pb.server.enqueue("/products", FakeResponse::json(401, {{"errors", nlohmann::ordered_json::array()}}));
    EXPECT_FALSE(await(pb.client->testConnection()));
    ASSERT_EQ(pb.server.requests().size(), 1u);
    const std::optional<QByteArray> authorization = pb.server.requests()[0].header("Authorization");
    ASSERT_TRUE(authorization.has_value());
    // Trimmed because the space after the scheme name may or may not survive when nothing follows
    // it.
    EXPECT_EQ(authorization->trimmed(), "Bearer");
}

TEST(ProductboardClient, WithoutATokenNoOperationSendsARequest)
{
    ProductboardHarness pb(std::nullopt);
    // The server would answer any request with success, so a failure below can only come from the
    // client's own check.
    pb.server.setHandler([](const RecordedRequest&) {
        return FakeResponse::json(200, {{"data", nlohmann::ordered_json::array()}});
    });

    EXPECT_EQ(apiFailure(pb.client->getFeatures()), "No API token set");
    EXPECT_EQ(apiFailure(pb.client->getStatuses()), "No API token set");
    EXPECT_EQ(apiFailure(pb.client->createSubFeature("M", "d", "p", kStart, std::nullopt, std::nullopt)),
              "No API token set");
    EXPECT_EQ(apiFailure(pb.client->updateFeature("f", "M", "d", kStart, std::nullopt, std::nullopt)),
              "No API token set");
    EXPECT_TRUE(pb.server.requests().empty());
}

TEST(ProductboardClient, FailuresOfTheRequestItselfReachTheCallerUnchanged)
{
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 port = closed.serverPort();
    closed.close();
    ProductboardClient client(QStringLiteral("http://127.0.0.1:%1").arg(port));
    client.setApiToken(kPbToken);
    // Caught by hand because the kind and the text both need checking. The error arrives as an
    // HttpError, not as the API failure that a refused status code produces.
    try {
        await(client.getFeatures());
        ADD_FAILURE() << "no error";
    } catch (const HttpError& e) {
        EXPECT_EQ(e.kind(), HttpError::Kind::Connection);
        // The token is part of the request that failed, and the error text must not repeat it.
        EXPECT_FALSE(e.text().contains(kPbToken));
    }
}

TEST(ProductboardClient, TheTokenSetLatestIsTheOneSent)
{
    ProductboardHarness pb;
    pb.server.setHandler([](const RecordedRequest&) {
        return FakeResponse::json(200, {{"data", nlohmann::ordered_json::array()}});
    });
    await(pb.client->getStatuses());
    // The token is read for each request, so changing it affects the next call on the same client.
    pb.client->setApiToken(QStringLiteral("second-token"));
    await(pb.client->getStatuses());

    ASSERT_EQ(pb.server.requests().size(), 2u);
    expectProductboardHeaders(pb.server.requests()[0], kPbToken);
    expectProductboardHeaders(pb.server.requests()[1], QStringLiteral("second-token"));
}

TEST(ProductboardClient, TheProviderGivesOneSharedClientWithoutATokenAtPublicProductboard)
{
    ProviderContainer container;
    const std::shared_ptr<ProductboardClient> client = container.read(productboardClientProvider);
    EXPECT_EQ(client->apiRoot(), "https://api.productboard.com");
    // A client fresh from the provider refuses to list, create or update until a token is set.
    EXPECT_EQ(client->apiToken(), std::nullopt);
    client->setApiToken(kPbToken);
    // Both reads return the same object, so a token set through one pointer is seen by everyone
    // who reads the provider.
    EXPECT_EQ(container.read(productboardClientProvider), client);
    EXPECT_EQ(container.read(productboardClientProvider)->apiToken(), kPbToken);
}

// ---- creating and updating ----------------------------------------------------------------------

nlohmann::ordered_json createdAnswer(const char* id)
{
    // A single feature comes back as an object under data, where the listings have an array.
    return {{"data", featureJson(id, "Milestone", "parent-1")}};
}

TEST(ProductboardCreate, SendsTheBodyExactlyWithTheOptionalPartsOnlyWhenGiven)
{
    struct Case {
        const char* what;
        std::optional<ProductboardStatus> status;
        std::optional<QDateTime> endDate;
        QByteArray body;
    };
    // Bodies are compared byte for byte, so the order of the keys counts. A missing status or end
    // date leaves its key out instead of sending null. The description is passed on as it is:
    // &amp; is not escaped a second time and Ü is sent as plain UTF-8.
    const Case cases[] = {
        {"all parts", status("st-1", "In progress"), kEnd,
         R"({"data":{"name":"Beta \"launch\"","description":"<p>Ünïcode &amp; more</p>","type":"subfeature",)"
         R"("parent":{"feature":{"id":"parent-1"}},"status":{"id":"st-1"},)"
         R"("timeframe":{"startDate":"2024-03-05","endDate":"2024-11-29"}}})"},
        {"no status, no end date", std::nullopt, std::nullopt,
         R"({"data":{"name":"Beta \"launch\"","description":"<p>Ünïcode &amp; more</p>","type":"subfeature",)"
         R"("parent":{"feature":{"id":"parent-1"}},"timeframe":{"startDate":"2024-03-05"}}})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProductboardHarness pb;
        pb.server.enqueue("/features", FakeResponse::json(201, createdAnswer("new-1")));

        const ProductboardFeature created = await(
            pb.client->createSubFeature(QStringLiteral("Beta \"launch\""), QStringLiteral("<p>Ünïcode &amp; more</p>"),
                                        QStringLiteral("parent-1"), kStart, c.endDate, c.status));

        // The id comes from the server's answer, as the caller has none to give for a new feature.
        EXPECT_EQ(created.id(), "new-1");
        ASSERT_EQ(pb.server.requests().size(), 1u);
        const RecordedRequest& request = pb.server.requests()[0];
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.path, "/features");
        EXPECT_EQ(request.rawQuery, "");
        EXPECT_EQ(request.body, c.body);
        expectProductboardHeaders(request);
    }
}

TEST(ProductboardCreate, AcceptsTwoHundredAndTwoHundredOneOnly)
{
    struct Case {
        int status;
        bool accepted;
    };
    for (const Case c : {Case{200, true}, Case{201, true}, Case{202, false}, Case{400, false}, Case{422, false}}) {
        SCOPED_TRACE(c.status);
        ProductboardHarness pb;
        // An accepted status needs a readable feature in the body, while a refused one carries
        // error text for the message to quote.
        pb.server.enqueue(FakeResponse::bytes(c.status,
                                              c.accepted ? QByteArray(createdAnswer("f-9").dump().c_str())
                                                         : QByteArray(R"({"errors":[{"code":"parent.notFound"}]})"),
                                              "application/json"));
        // Kept in a variable so that the same call can be moved into either check below.
        auto call = pb.client->createSubFeature("M", "d", "p", kStart, std::nullopt, std::nullopt);
        if (c.accepted) {
            EXPECT_EQ(await(std::move(call)).id(), "f-9");
        } else {
            // The message holds the status and the answer's body unchanged, so the server's reason
            // reaches the caller.
            EXPECT_EQ(apiFailure(std::move(call)), QStringLiteral("Failed to create sub-feature: %1 - %2")
                                                       .arg(c.status)
                                                       .arg(R"({"errors":[{"code":"parent.notFound"}]})"));
        }
    }
}

TEST(ProductboardUpdate, SendsTheBodyExactlyToTheFeaturesOwnEncodedAddress)
{
    struct Case {
        const char* what;
        QString featureId;
        QByteArray path;
        std::optional<ProductboardStatus> status;
        std::optional<QDateTime> endDate;
        QByteArray body;
    };
    // Unlike creating, an update sends neither type nor parent, so it cannot move the feature. In
    // the second id the slash would add a path segment and the question mark would start a query.
    // Encoded as %2F and %3F, both stay part of the id.
    const Case cases[] = {
        {"all parts", "feat-7", "/features/feat-7", status("st-2", "Done"), kEnd,
         R"({"data":{"name":"Renamed","description":"<p>new</p>","status":{"id":"st-2"},)"
         R"("timeframe":{"startDate":"2024-03-05","endDate":"2024-11-29"}}})"},
        {"no status, no end date, an id that needs encoding", "a/b c?d", "/features/a%2Fb%20c%3Fd", std::nullopt,
         std::nullopt,
         R"({"data":{"name":"Renamed","description":"<p>new</p>","timeframe":{"startDate":"2024-03-05"}}})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProductboardHarness pb;
        // Answers on any path, so a wrongly encoded id shows up in the path check below and not as
        // a missing answer.
        pb.server.setHandler([](const RecordedRequest&) {
            return FakeResponse::json(200, {{"data", featureJson("feat-7", "Renamed")}});
        });

        const ProductboardFeature updated = await(pb.client->updateFeature(
            c.featureId, QStringLiteral("Renamed"), QStringLiteral("<p>new</p>"), kStart, c.endDate, c.status));

        // In the second case the id asked for was "a/b c?d", so this also shows that the result is
        // read from the answer.
        EXPECT_EQ(updated.id(), "feat-7");
        ASSERT_EQ(pb.server.requests().size(), 1u);
        const RecordedRequest& request = pb.server.requests()[0];
        EXPECT_EQ(request.method, "PATCH");
        EXPECT_EQ(request.path, c.path);
        EXPECT_EQ(request.rawQuery, "");
        EXPECT_EQ(request.body, c.body);
        expectProductboardHeaders(request);
    }
}

TEST(ProductboardUpdate, AcceptsTwoHundredOnly)
{
    // 201 is accepted when creating but is an error here.
    for (int code : {201, 202, 404, 500}) {
        SCOPED_TRACE(code);
        ProductboardHarness pb;
        // Error text need not be JSON: a plain text body is quoted in the message just the same.
        pb.server.enqueue(FakeResponse::bytes(code, "feature.notFound", "text/plain"));
        EXPECT_EQ(apiFailure(pb.client->updateFeature("f", "M", "d", kStart, std::nullopt, std::nullopt)),
                  QStringLiteral("Failed to update feature: %1 - feature.notFound").arg(code));
    }
}

TEST(ProductboardUpdate, RefusesIdsThatWouldNameAnotherAddress)
{
    // Encoding can't help with these ids. An empty one leaves the address of the whole collection,
    // and dots are not changed by percent-encoding, so "/features/.." could be resolved to the
    // root. They are refused before a request is made.
    for (const char* id : {"", ".", ".."}) {
        SCOPED_TRACE(id);
        ProductboardHarness pb;
        EXPECT_EQ(
            apiFailure(pb.client->updateFeature(QString::fromUtf8(id), "M", "d", kStart, std::nullopt, std::nullopt)),
            QStringLiteral("Invalid feature id: \"%1\"").arg(QString::fromUtf8(id)));
        EXPECT_TRUE(pb.server.requests().empty());
    }
}

TEST(ProductboardDates, AreWrittenAsYearMonthDayFromTheDatesOwnFields)
{
    struct Case {
        QDateTime date;
        const char* expected;
    };
    // Converting to UTC first would break the 00:30 case in zones ahead of UTC and the last case
    // in zones behind it, where 23:59:59 is already 2026. On a machine whose local time is UTC
    // these cases can't show the difference.
    const Case cases[] = {
        {QDateTime(QDate(2024, 3, 5), QTime(12, 0)), "2024-03-05"},
        // Local just after midnight is the previous day in UTC; the local day is sent.
        {QDateTime(QDate(2024, 3, 5), QTime(0, 30)), "2024-03-05"},
        // A UTC value keeps its own day even where local time has moved on to the next.
        {QDateTime(QDate(2024, 3, 5), QTime(23, 30), Qt::UTC), "2024-03-05"},
        {QDateTime(QDate(2025, 12, 31), QTime(23, 59, 59)), "2025-12-31"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        ProductboardHarness pb;
        pb.server.setHandler([](const RecordedRequest&) { return FakeResponse::json(201, createdAnswer("x")); });
        // The same value goes in as start and end, so each case checks how both fields are
        // written.
        await(pb.client->createSubFeature("M", "d", "p", c.date, c.date, std::nullopt));
        ASSERT_EQ(pb.server.requests().size(), 1u);
        const nlohmann::ordered_json timeframe = pb.server.requests()[0].json()["data"]["timeframe"];
        EXPECT_EQ(timeframe["startDate"], c.expected);
        EXPECT_EQ(timeframe["endDate"], c.expected);
    }
}

TEST(ProductboardClient, AnswersAreDecodedByTheirCharset)
{
    ProductboardHarness pb;
    // In ISO 8859-1 the single byte E4 is ä. Read as UTF-8 it would be an invalid sequence, so the
    // charset in the header has to be obeyed.
    pb.server.enqueue(FakeResponse::bytes(200, QByteArray("{\"data\":[{\"id\":\"s\",\"name\":\"Fertig \xe4\"}]}"),
                                          "application/json; charset=iso-8859-1"));
    // Without a charset the bytes are read as UTF-8, where C3 A4 is the same letter. Both answers
    // must give equal names.
    pb.server.enqueue(FakeResponse::bytes(200, QByteArray("{\"data\":[{\"id\":\"s\",\"name\":\"Fertig \xc3\xa4\"}]}"),
                                          "application/json"));
    EXPECT_EQ(await(pb.client->getStatuses())[0].name(), QStringLiteral("Fertig ä"));
    EXPECT_EQ(await(pb.client->getStatuses())[0].name(), QStringLiteral("Fertig ä"));
}

}  // namespace
