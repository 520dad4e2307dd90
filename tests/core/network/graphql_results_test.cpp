// What the GraphQL operations make of GitHub's answers: the whole answer, project lists that are
// empty when the data is missing, reported errors, and the story-points walk over its pages.
#include "operations_fixture.h"
#include "platform/records/errors.h"

using namespace kestrune;
using namespace kestrune::test;

namespace {

// An answer with null data and two errors. The second message is there to show that failures quote
// the first one and do not join them.
const Json notFound = Json{
    {"data", nullptr},
    {"errors",
     Json::array({Json{{"type", "NOT_FOUND"}, {"message", "Could not resolve to a node with the global id of 'x'"}},
                  Json{{"message", "second"}}})}};

// A project node in which only the id varies, since the list tests compare nothing else.
Json project(const char* id)
{
    return Json{{"id", id}, {"title", "Roadmap"}, {"number", 1}, {"closed", false}, {"url", "u"}};
}

class GraphqlResultsTest : public OperationsTest {};

TEST_F(GraphqlResultsTest, TheGenericCallReturnsTheAnswerAsItCame)
{
    // Reported errors are the caller's to read here.
    answer(notFound);
    // Comparing the dumps also covers members that a narrower check would miss, such as the null
    // "data" and the second error.
    EXPECT_EQ(async::waitFor(client().graphql("{ node(id: \"x\") { id } }", Json::object())).dump(), notFound.dump());

    // Even the generic call insists on an object at the top: a list is valid JSON but no GraphQL
    // answer.
    answer(Json::array());
    failureOf<TypeError>(client().graphql("{ viewer { login } }", Json::object()));
}

// Draws the line between missing and malformed. A null or absent member at any step down to
// "nodes" gives an empty list, while a member of the wrong type is an error.
TEST_F(GraphqlResultsTest, ProjectListsReadTheirNodesAndAreEmptyWithoutThem)
{
    struct Case {
        const char* name;
        Json data;  // the "data" member of the answer
        std::vector<const char*> ids;
    };
    // Puts a projectsV2 value below its holder, so that one table serves both the viewer's and the
    // organization's query.
    const auto under = [](const char* holder, Json projectsV2) {
        return Json{{holder, Json{{"projectsV2", projectsV2}}}};
    };
    // The two calls read the same structure under different names. Running the whole table for
    // both keeps their handling of gaps alike.
    for (const char* holder : {"viewer", "organization"}) {
        const Case cases[] = {
            {"projects", under(holder, Json{{"nodes", Json::array({project("P1"), project("P2")})}}), {"P1", "P2"}},
            {"no projects", under(holder, Json{{"nodes", Json::array()}}), {}},
            {"data null", nullptr, {}},
            {"data empty", Json::object(), {}},
            {"owner null", Json{{holder, nullptr}}, {}},
            {"projectsV2 null", Json{{holder, Json{{"projectsV2", nullptr}}}}, {}},
            {"projectsV2 without nodes", under(holder, Json::object()), {}},
            {"nodes null", under(holder, Json{{"nodes", nullptr}}), {}},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(holder) + ": " + c.name);
            Json body = Json{{"data", c.data}};
            answer(body);
            // The holder's name also picks the call. A new holder in the list above would fall to
            // getOrgProjects unless this choice is extended.
            const GitHubJsonList nodes = std::string(holder) == "viewer"
                                             ? async::waitFor(client().getUserProjects())
                                             : async::waitFor(client().getOrgProjects("acme"));
            std::vector<std::string> ids;
            for (const Json& node : nodes)
                ids.push_back(node.at("id").get<std::string>());
            // Compares the ids in sequence, so a change of order fails as well as a lost project.
            EXPECT_EQ(ids, std::vector<std::string>(c.ids.begin(), c.ids.end()));
        }
    }
    // Here "nodes" is a single object where a list belongs. Returning an empty list would hide a
    // changed answer, so this has to fail.
    answer(Json{{"data", Json{{"viewer", Json{{"projectsV2", Json{{"nodes", Json{{"id", "P1"}}}}}}}}}});
    failureOf<TypeError>(client().getUserProjects());
    // The same rule one step higher: an owner that is text is malformed, unlike the null owner in
    // the table.
    answer(Json{{"data", Json{{"organization", "acme"}}}});
    failureOf<TypeError>(client().getOrgProjects("acme"));
}

// Without the data they read, the project operations fail with GitHub's first error message; an
// answer that has the data is used even when it lists errors too.
TEST_F(GraphqlResultsTest, ReportedErrorsWithoutDataAreFailures)
{
    // The calls return different types. Passing each through discard gives them one signature, so
    // the same three answers can be tried on all of them.
    const struct {
        const char* name;
        std::function<QCoro::Task<>(GitHubClient&)> call;
    } operations[] = {
        {"getUserProjects", [](GitHubClient& c) { return discard(c.getUserProjects()); }},
        {"getOrgProjects", [](GitHubClient& c) { return discard(c.getOrgProjects("nobody")); }},
        {"getProjectIterations", [](GitHubClient& c) { return discard(c.getProjectIterations("x")); }},
        {"getIterationItems", [](GitHubClient& c) { return discard(c.getIterationItems("x")); }},
        {"getProjectItemsWithPoints", [](GitHubClient& c) { return discard(c.getProjectItemsWithPoints("x")); }},
    };
    for (const auto& operation : operations) {
        SCOPED_TRACE(operation.name);
        answer(notFound);
        const GraphQLError error = failureOf<GraphQLError>(operation.call(client()));
        EXPECT_STREQ(error.what(), "Could not resolve to a node with the global id of 'x'");

        answer(Json{{"errors", Json::array({Json{{"type", "FORBIDDEN"}}})}});
        // The error in this answer has a type but no message. The wording is left open; it only
        // must not be empty, since an empty text would tell the user nothing.
        EXPECT_FALSE(std::string(failureOf<GraphQLError>(operation.call(client())).what()).empty());

        // An empty errors list reports nothing.
        answer(Json{{"data", nullptr}, {"errors", Json::array()}});
        // Returning normally is the check: a failure would be thrown out of waitFor and fail the
        // test.
        async::waitFor(operation.call(client()));
    }

    // Data and errors together. The one readable project must be returned, because the error
    // concerns only a part of what was asked.
    const Json partial =
        Json{{"data", Json{{"viewer", Json{{"projectsV2", Json{{"nodes", Json::array({project("P1")})}}}}}}},
             {"errors", Json::array({Json{{"message", "one organisation was not readable"}}})}};
    answer(partial);
    EXPECT_EQ(async::waitFor(client().getUserProjects()).size(), 1u);

    const Json iterations =
        Json{{"data", Json{{"node", Json{{"id", "PVT_1"}, {"fields", Json{{"nodes", Json::array()}}}}}}}};
    answer(iterations);
    // getProjectIterations hands back the whole answer, "data" member included, so its callers
    // have to walk down to the fields themselves.
    EXPECT_EQ(async::waitFor(client().getProjectIterations("PVT_1")).dump(), iterations.dump());
    answer(Json{{"data", nullptr}});
    // Null data without an errors list is no failure for this call either; the answer is passed on
    // unchanged.
    EXPECT_EQ(async::waitFor(client().getIterationItems("PVT_1")).dump(), Json({{"data", nullptr}}).dump());
}

// ---- the story-points walk --------------------------------------------------------------------

Json numberField(Json number, Json name)
{
    Json value = Json{{"number", std::move(number)}};
    // A null name leaves out the whole "field" member. A field that is present but has no name is
    // a different case, and the table below writes that one out by hand.
    if (!name.is_null())
        value["field"] = Json{{"name", std::move(name)}};
    return value;
}

// Builds an item that can be keyed: owner, repository and number become "acme/api#12" in the
// result. The field values are passed in as they are, so a test can also give a malformed value.
Json item(const char* owner, const char* repo, int number, Json fieldValues)
{
    return Json{
        {"content", Json{{"number", number}, {"repository", Json{{"owner", Json{{"login", owner}}}, {"name", repo}}}}},
        {"fieldValues", Json{{"nodes", std::move(fieldValues)}}}};
}

Json page(Json nodes, Json pageInfo = nullptr)
{
    Json items = Json{{"nodes", std::move(nodes)}};
    // A null pageInfo is left out of the answer, which ends the walk. Null nodes, by contrast, are
    // sent as null.
    if (!pageInfo.is_null())
        items["pageInfo"] = std::move(pageInfo);
    return Json{{"data", Json{{"node", Json{{"items", std::move(items)}}}}}};
}

// The pageInfo of a page with a successor. A test that uses it normally has to queue the next
// answer too, unless the cursor is one the walk has already used.
Json more(const char* cursor)
{
    return Json{{"hasNextPage", true}, {"endCursor", cursor}};
}

TEST_F(GraphqlResultsTest, PointsComeFromTheFirstFieldNamedForThem)
{
    // The names match without regard to case. "points" and "estimate" count anywhere in the name,
    // so "Checkpoints" matches, but "size" must be the whole name, so "Sizes" does not. Values are
    // taken in order: for Priority 4, Points 3, Size 9 the first is passed over, the second gives
    // 3 and the third no longer matters. Fractions are cut towards zero, so 2.5 gives 2 and -0.5
    // gives 0.
    const struct {
        const char* name;
        Json fieldValues;
        // No value means that the item must be absent from the map, which is not the same as an
        // item with 0 points.
        std::optional<int> points;
    } cases[] = {
        {"Story Points", Json::array({numberField(3, "Story Points")}), 3},
        {"upper case", Json::array({numberField(5, "STORY POINTS")}), 5},
        {"points inside a word", Json::array({numberField(1, "Checkpoints")}), 1},
        {"Estimate", Json::array({numberField(8, "Estimate")}), 8},
        {"estimate inside", Json::array({numberField(2, "Effort estimate (days)")}), 2},
        {"Size", Json::array({numberField(13, "Size")}), 13},
        {"Sizes is not size", Json::array({numberField(13, "Sizes")}), std::nullopt},
        {"other number field", Json::array({numberField(4, "Priority")}), std::nullopt},
        {"field without a name", Json::array({Json{{"number", 4}, {"field", Json::object()}}}), std::nullopt},
        {"no field at all", Json::array({numberField(4, nullptr)}), std::nullopt},
        {"first match wins",
         Json::array({numberField(4, "Priority"), numberField(3, "Points"), numberField(9, "Size")}), 3},
        {"null number skipped", Json::array({numberField(nullptr, "Points"), numberField(6, "Estimate")}), 6},
        {"non-objects skipped", Json::array({"x", nullptr, Json::array(), numberField(7, "points")}), 7},
        {"an iteration value has no number", Json::array({Json{{"iterationId", "cfc16e4d"}}, numberField(2, "Size")}),
         2},
        {"2.5 is 2", Json::array({numberField(2.5, "Story Points")}), 2},
        {"3.0 is 3", Json::array({numberField(3.0, "Story Points")}), 3},
        {"-0.5 is 0", Json::array({numberField(-0.5, "Story Points")}), 0},
        {"0.99 is 0", Json::array({numberField(0.99, "Story Points")}), 0},
        {"no field values", Json::array(), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        answer(page(Json::array({item("acme", "api", 12, c.fieldValues)})));
        const StoryPointsMap points = async::waitFor(client().getProjectItemsWithPoints("PVT_1"));
        // An estimate of 0 still makes an entry, as in the 0.99 case. Only an item without a
        // matching number leaves the map empty.
        const StoryPointsMap expected = c.points ? StoryPointsMap{{"acme/api#12", *c.points}} : StoryPointsMap{};
        EXPECT_EQ(points, expected);
    }
}

TEST_F(GraphqlResultsTest, ItemsWithoutAnIssueOrPullRequestToKeyAreSkipped)
{
    // Good points for nearly all the items below, so that an item is skipped because of its
    // content and not for want of a number.
    const Json points = Json::array({numberField(3, "Story Points")});
    const auto withContent = [&](Json content) {
        return Json{{"content", std::move(content)}, {"fieldValues", Json{{"nodes", points}}}};
    };
    // Leaves out a member given as null, so "no owner" here means an absent key. A null login is
    // passed inside the owner object instead.
    const auto repository = [](Json owner, Json name) {
        Json r = Json::object();
        if (!owner.is_null())
            r["owner"] = std::move(owner);
        if (!name.is_null())
            r["name"] = std::move(name);
        return r;
    };
    // Each row lacks one thing the key "owner/repo#number" or the points need. A missing or null
    // part is ordinary in a project and skips the item; a part of the wrong type is not, and fails
    // the walk.
    const Json skipped[] = {
        "not an object",
        Json::array(),
        Json{{"fieldValues", Json{{"nodes", points}}}},  // no content
        withContent(nullptr),                            // a project note
        withContent(Json::object()),                     // a draft issue: no number, no repository
        withContent(Json{{"number", 4}}),
        withContent(Json{{"number", nullptr}, {"repository", repository(Json{{"login", "acme"}}, "api")}}),
        withContent(Json{{"number", 4}, {"repository", nullptr}}),
        withContent(Json{{"number", 4}, {"repository", repository(nullptr, "api")}}),
        withContent(Json{{"number", 4}, {"repository", repository(Json{{"login", nullptr}}, "api")}}),
        withContent(Json{{"number", 4}, {"repository", repository(Json::object(), "api")}}),
        withContent(Json{{"number", 4}, {"repository", repository(Json{{"login", "acme"}}, nullptr)}}),
        Json{
            {"content", Json{{"number", 4}, {"repository", repository(Json{{"login", "acme"}}, "api")}}}},  // no values
    };
    Json nodes = Json::array();
    for (const Json& s : skipped)
        nodes.push_back(s);
    // The one good item comes last, so it is found only if none of the skipped ones ends the loop
    // early.
    nodes.push_back(item("Acme", "API", 5, points));  // case as GitHub sends it
    answer(page(nodes));

    EXPECT_EQ(async::waitFor(client().getProjectItemsWithPoints("PVT_1")), (StoryPointsMap{{"Acme/API#5", 3}}));
}

TEST_F(GraphqlResultsTest, MissingDataGivesNoPoints)
{
    // Each answer breaks off one step further down the path data, node, items, nodes. None lists
    // errors, so the result is empty and not a failure.
    const Json answers[] = {
        Json{{"data", nullptr}},
        Json::object(),
        Json{{"data", Json{{"node", nullptr}}}},
        Json{{"data", Json{{"node", Json::object()}}}},  // a node that is not a project
        Json{{"data", Json{{"node", Json{{"items", nullptr}}}}}},
        Json{{"data", Json{{"node", Json{{"items", Json::object()}}}}}},
        page(nullptr),
    };
    for (const Json& a : answers) {
        SCOPED_TRACE(a.dump());
        // The fake server keeps its requests across the loop. Without this the count below would
        // grow with each answer.
        github.clearRequests();
        answer(a);
        EXPECT_TRUE(async::waitFor(client().getProjectItemsWithPoints("PVT_1")).empty());
        // One request shows that the walk stopped there and did not ask again for a page it could
        // not find.
        EXPECT_EQ(github.requests().size(), 1u);
    }

    // A page without items still leads on to the next one.
    answer(page(nullptr, more("next")));
    answer(page(Json::array({item("acme", "api", 1, Json::array({numberField(1, "Size")}))})));
    EXPECT_EQ(async::waitFor(client().getProjectItemsWithPoints("PVT_1")), (StoryPointsMap{{"acme/api#1", 1}}));
}

// The walk gathers all pages into one map under the same keys, so an item met again replaces its
// earlier points.
TEST_F(GraphqlResultsTest, PagesAreFollowedAndLaterPagesWin)
{
    Json first = Json::array();
    for (int number = 1; number <= 100; ++number)
        first.push_back(item("acme", "api", number, Json::array({numberField(1, "Story Points")})));
    Json second = Json::array();
    for (int number = 101; number <= 129; ++number)
        second.push_back(item("acme", "api", number, Json::array({numberField(2, "Story Points")})));
    // Item 7 had 1 point on the first page. Here 8.75 is cut to 8 and must replace that 1, not be
    // added to it.
    second.push_back(item("acme", "api", 7, Json::array({numberField(8.75, "Story Points")})));  // seen on page 1
    answer(page(first, more("Y3Vyc29yOjEwMA==")));
    answer(page(second, Json{{"hasNextPage", false}, {"endCursor", "Y3Vyc29yOjEzMA=="}}));

    const StoryPointsMap points = async::waitFor(client().getProjectItemsWithPoints("PVT_1"));

    // 100 items on the first page and 29 new ones on the second make 129. The second page has 30
    // nodes, but item 7 is already counted.
    EXPECT_EQ(points.size(), 129u);
    EXPECT_EQ(points.at("acme/api#1"), 1);
    EXPECT_EQ(points.at("acme/api#7"), 8);
    EXPECT_EQ(points.at("acme/api#129"), 2);
    // The lines below index into the requests, so a wrong count has to stop the test first.
    ASSERT_EQ(github.requests().size(), 2u);
    // The first request has no "cursor" member at all, not a null one. The second carries the
    // endCursor of the page before, unchanged.
    EXPECT_EQ(github.requests()[0].json().at("variables").dump(), R"({"projectId":"PVT_1","first":100})");
    EXPECT_EQ(github.requests()[1].json().at("variables").dump(),
              R"({"projectId":"PVT_1","first":100,"cursor":"Y3Vyc29yOjEwMA=="})");
}

// Besides the ordinary last page, this covers cursors that lead back to a place already visited.
// Without a memory of used cursors such an answer would keep the walk going round for ever.
TEST_F(GraphqlResultsTest, TheWalkEndsWhereThereIsNoNextPage)
{
    const struct {
        const char* name;
        std::optional<QString> start;
        // Its length is also the number of requests expected. For a, b, a the walk asks without a
        // cursor, then with a, then with b; the third answer offers a again, so it stops after
        // three.
        std::vector<Json> pageInfos;  // one per page served, in order
    } cases[] = {
        {"no pageInfo", std::nullopt, {nullptr}},
        {"hasNextPage false", std::nullopt, {Json{{"hasNextPage", false}, {"endCursor", "a"}}}},
        {"no end cursor", std::nullopt, {Json{{"hasNextPage", true}, {"endCursor", nullptr}}}},
        {"a cursor handed back again", std::nullopt, {more("a"), more("b"), more("a")}},
        {"the same cursor twice in a row", std::nullopt, {more("a"), more("a")}},
        {"the starting cursor handed back", QStringLiteral("s"), {more("s")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        github.clearRequests();
        // Gives every page an item of its own, so the size of the map tells how many pages were
        // read. Repeated numbers would fall together under one key.
        int number = 0;
        for (const Json& info : c.pageInfos)
            answer(
                page(Json::array({item("acme", "api", ++number, Json::array({numberField(number, "Size")}))}), info));

        // A starting cursor counts as used from the outset, so a first page that hands back "s" is
        // also the last.
        const StoryPointsMap points = async::waitFor(client().getProjectItemsWithPoints("PVT_1", c.start));

        EXPECT_EQ(github.requests().size(), c.pageInfos.size());
        EXPECT_EQ(points.size(), c.pageInfos.size());
    }
}

TEST_F(GraphqlResultsTest, AnswersOfTheWrongShapeAreTypeErrors)
{
    // These parts are present but of the wrong type. They include a number given as text, a
    // fractional issue number, a field name that is no text, and 1e12 points, which does not fit a
    // 32-bit int. The rows with a bad issue number have an empty repository, so the number's type
    // is checked even where the item could not be keyed.
    const Json answers[] = {
        Json{{"data", "x"}},
        Json{{"data", Json{{"node", "PVT_1"}}}},
        Json{{"data", Json{{"node", Json{{"items", Json::array()}}}}}},
        page(Json{{"a", 1}}),
        page(Json::array({Json{{"content", "issue"}}})),
        page(Json::array({Json{{"content", Json{{"number", "12"}, {"repository", Json::object()}}}}})),
        page(Json::array({Json{{"content", Json{{"number", 1.5}, {"repository", Json::object()}}}}})),
        page(Json::array({Json{
            {"content", Json{{"number", 1}, {"repository", Json{{"owner", Json{{"login", 3}}}, {"name", "r"}}}}}}})),
        page(Json::array({item("acme", "api", 1, Json{{"n", 1}})})),  // field values that are not a list
        page(Json::array({item("acme", "api", 1, 1)})),
        page(Json::array({item("acme", "api", 1, Json::array({numberField("3", "Points")}))})),
        page(Json::array({item("acme", "api", 1, Json::array({numberField(true, "Points")}))})),
        page(Json::array({item("acme", "api", 1, Json::array({numberField(1e12, "Points")}))})),
        page(Json::array({item("acme", "api", 1, Json::array({numberField(1, 5)}))})),
        page(Json::array(), Json{{"hasNextPage", true}, {"endCursor", 5}}),
    };
    for (const Json& a : answers) {
        SCOPED_TRACE(a.dump());
        answer(a);
        // One malformed item fails the whole call. Dropping it quietly would give totals that look
        // complete but are not.
        failureOf<TypeError>(client().getProjectItemsWithPoints("PVT_1"));
    }
    // A text number in a field that is not about points is never read.
    answer(page(
        Json::array({item("acme", "api", 1, Json::array({numberField("x", "Priority"), numberField(2, "Size")}))})));
    // The name is judged before the number, so the text under "Priority" does no harm, while the
    // same text under "Points" would be a TypeError.
    EXPECT_EQ(async::waitFor(client().getProjectItemsWithPoints("PVT_1")), (StoryPointsMap{{"acme/api#1", 2}}));
}

TEST_F(GraphqlResultsTest, AFailedLaterPageFailsTheWalk)
{
    answer(page(Json::array({item("acme", "api", 1, Json::array({numberField(1, "Size")}))}), more("a")));
    answer(notFound);
    // The points of the first page are not handed out: the caller gets either the whole walk or
    // the error.
    failureOf<GraphQLError>(client().getProjectItemsWithPoints("PVT_1"));

    answer(page(Json::array(), more("a")));
    answer(Json{{"message", "Bad gateway"}}, 502);
    // An HTTP failure keeps its own type and response and is not turned into a GraphQLError, so
    // callers can still read the status.
    EXPECT_EQ(failureOf<HttpError>(client().getProjectItemsWithPoints("PVT_1")).response()->status, 502);
}

}  // namespace

namespace {

// A screen may drop its GitHubClient while a walk is still paging; the walk keeps what it needs.
TEST_F(GraphqlResultsTest, AWalkOutlivesTheClientObjectThatStartedIt)
{
    // Built from the fixture's HTTP client and endpoint, so both requests reach the same fake
    // server while this client object can be dropped on its own.
    auto own = std::make_shared<GitHubClient>(client().http(), client().graphqlEndpoint());
    answer(page(Json::array({item("acme", "api", 1, Json::array({numberField(1, "Size")}))}), more("a")));
    answer(page(Json::array({item("acme", "api", 2, Json::array({numberField(2, "Size")}))})));

    QCoro::Task<StoryPointsMap> walk = own->getProjectItemsWithPoints("PVT_1");
    // Drops the test's hold on the client before the walk is waited for, so the pages still to
    // come are handled after it. A coroutine that went back to members of a destroyed client would
    // read freed memory.
    own.reset();

    // The second item proves that the walk could still send a request and read its answer after
    // the reset.
    EXPECT_EQ(async::waitFor(std::move(walk)), (StoryPointsMap{{"acme/api#1", 1}, {"acme/api#2", 2}}));
    EXPECT_EQ(github.requests().size(), 2u);
}

}  // namespace
