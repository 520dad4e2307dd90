/*
 * Checks request addresses first as text and then as received. joinHttpAddress() puts base and
 * path together, and appendHttpQuery() adds the encoded parameters. The last test passes the same
 * kinds of input to HttpClient and reads what a local fake server recorded.
 */
#include "platform/async/task.h"
#include "platform/http/http_client.h"
#include "support/http/fake_http_server.h"

#include <gtest/gtest.h>

using namespace kestrune;
using kestrune::test::FakeHttpServer;
using kestrune::test::FakeResponse;

namespace {

struct JoinCase {
    const char* base;
    const char* path;
    const char* expected;
};

TEST(HttpAddress, JoinsBaseAndPath)
{
    const JoinCase cases[] = {
        {"https://api.github.com", "/user", "https://api.github.com/user"},
        {"https://api.github.com/", "/user", "https://api.github.com/user"},
        {"https://h.example/api/", "//repos//a///b", "https://h.example/api/repos/a/b"},
        {"HTTPS://h.example/", "/x", "HTTPS://h.example/x"},
        {"http://127.0.0.1:8080", "", "http://127.0.0.1:8080"},
        // The path is appended as it stands; no slash is inserted.
        {"https://h.example/v1", "features", "https://h.example/v1features"},
        // A query already in the path keeps its slashes.
        {"https://h.example/", "/a?next=//b", "https://h.example/a?next=//b"},
        // Absolute addresses are used unchanged, doubled slashes and all.
        {"https://api.github.com", "https://api.github.com/graphql", "https://api.github.com/graphql"},
        {"https://api.github.com", "http://other.example//x", "http://other.example//x"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(joinHttpAddress(QString::fromUtf8(c.base), QString::fromUtf8(c.path)), QString::fromUtf8(c.expected))
            << c.base << " + " << c.path;
}

struct QueryCase {
    const char* address;
    // Order and repeated names both count: b=2, a=1, b=3 must come out as b=2&a=1&b=3, neither
    // sorted nor merged.
    QueryParameters query;
    const char* expected;
};

TEST(HttpAddress, AppendsEncodedQueryInTheGivenOrder)
{
    // An address that already has a question mark gets its next parameter after an ampersand, and
    // an empty list adds nothing. Reserved characters are percent-encoded as UTF-8 bytes, so a
    // space becomes %20 and a plus sign %2B, while - . _ ~ stay as they are.
    const QueryCase cases[] = {
        {"https://h/x", {}, "https://h/x"},
        {"https://h/x", {{"page", "1"}, {"per_page", "100"}}, "https://h/x?page=1&per_page=100"},
        {"https://h/x", {{"state", "open"}, {"page", "1"}}, "https://h/x?state=open&page=1"},
        {"https://h/features?pageLimit=100", {{"pageCursor", "c1"}}, "https://h/features?pageLimit=100&pageCursor=c1"},
        {"https://h/x",
         {{"affiliation", "owner,collaborator,organization_member"}},
         "https://h/x?affiliation=owner%2Ccollaborator%2Corganization_member"},
        {"https://h/x", {{"labels", "pm:milestone"}}, "https://h/x?labels=pm%3Amilestone"},
        {"https://h/x", {{"q", "a b&c=d+e/f?#"}}, "https://h/x?q=a%20b%26c%3Dd%2Be%2Ff%3F%23"},
        {"https://h/x", {{"k\xC3\xBC", "\xC3\xA9-._~"}}, "https://h/x?k%C3%BC=%C3%A9-._~"},
        {"https://h/x", {{"b", "2"}, {"a", "1"}, {"b", "3"}}, "https://h/x?b=2&a=1&b=3"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(appendHttpQuery(QString::fromUtf8(c.address), c.query), QString::fromUtf8(c.expected)) << c.expected;
}

// What the server receives: the address survives QUrl and the network layer byte for byte.
TEST(HttpAddress, ReachesTheServerAsBuilt)
{
    FakeHttpServer server;
    // A handler answers any number of requests, so no reply has to be queued for each get().
    server.setHandler([](const auto&) { return FakeResponse::json(200, nlohmann::ordered_json::object()); });
    HttpClient client({.baseUrl = server.baseUrl() + "/"});

    // The base ends in a slash and the path starts with two; the three must arrive as one.
    async::waitFor(client.get(
        "//repos/octo/hello",
        {.query = {{"labels", "pm:milestone"}, {"state", "all"}, {"q", "a b&c=d/\xC3\xA9"}, {"sort", "~x"}}}));
    // The query in the path is kept and the cursor is encoded behind it: x/y== becomes
    // x%2Fy%3D%3D.
    async::waitFor(client.get("/features?pageLimit=100", {.query = {{"pageCursor", "x/y=="}}}));
    // A full address must not get the base put in front of it, so the server sees just /graphql.
    async::waitFor(client.get(server.baseUrl() + "/graphql"));

    // Each get() was waited for before the next began, so the records stand in the order of the
    // calls.
    const auto& requests = server.requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].path, "/repos/octo/hello");
    EXPECT_EQ(requests[0].rawQuery, "labels=pm%3Amilestone&state=all&q=a%20b%26c%3Dd%2F%C3%A9&sort=~x");
    // Decoding must give back the original pairs: the ampersand inside q travelled as %26 and so
    // did not split the value.
    const std::vector<std::pair<QString, QString>> decoded = {
        {"labels", "pm:milestone"}, {"state", "all"}, {"q", "a b&c=d/\xC3\xA9"}, {"sort", "~x"}};
    EXPECT_EQ(requests[0].query, decoded);
    EXPECT_EQ(requests[1].path, "/features");
    EXPECT_EQ(requests[1].rawQuery, "pageLimit=100&pageCursor=x%2Fy%3D%3D");
    EXPECT_EQ(requests[2].path, "/graphql");
    EXPECT_EQ(requests[2].rawQuery, "");
}

}  // namespace
