// The sync decodes only the members of GitHub's list entries that its rows read. Built from what the
// selection keeps, every row (and every refusal of an entry) must be what the whole entry gives:
// a member the rows read but the selection leaves out would turn into a silent default.
#include "features/sync/data/github_rows.h"
#include "platform/json/json_decode.h"
#include "support/fixed_clock.h"
#include "support/published_examples.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <string>
#include <variant>

namespace kestrune {
namespace {

using Json = nlohmann::ordered_json;

// The row an entry gives as its columns, or the refusal's text.
template <typename Companion>
std::variant<ColumnMap, std::string> outcome(Companion (*build)(const Json&, const QString&), const Json& entry)
{
    try {
        return build(entry, QStringLiteral("r1")).toColumns();
    } catch (const std::exception& error) {
        return std::string(error.what());
    }
}

template <typename Companion>
void expectSameRows(Companion (*build)(const Json&, const QString&), const json::Selection& keep,
                    const QByteArray& answer, const std::string& what)
{
    // A missing date is the current time: both builds must read the same one.
    const test::FixedClock clock(test::localTime(2024, 3, 5, 12));
    const auto whole = json::decode(answer);
    const auto selected = json::decode(answer, nullptr, keep);
    ASSERT_TRUE(whole && selected) << what;
    ASSERT_TRUE(whole->is_array()) << what;
    ASSERT_EQ(whole->size(), selected->size()) << what;
    for (size_t i = 0; i < whole->size(); ++i) {
        SCOPED_TRACE(what + " entry " + std::to_string(i));
        EXPECT_EQ(outcome(build, (*selected)[i]), outcome(build, (*whole)[i]));
    }
}

// Entries of every shape the rows tell apart: complete, with values missing or null, and with
// values of the wrong type, each among members that the rows never read.
const char* const commitEntries = R"([
  {"url": "u", "sha": "c1", "commit": {"author": {"name": "Ada", "email": "e", "date": "2024-03-01T10:00:00Z"},
   "committer": {"name": "GitHub"}, "message": "Fix", "tree": {"sha": "t"}}, "author": {"login": "ada"}},
  {"sha": "c2", "commit": {"message": "No author"}},
  {"sha": "c3", "commit": {"author": null, "message": null}},
  {"sha": "c4", "commit": {"author": {"name": 7, "date": "2024-03-01T10:00:00Z"}}},
  {"sha": "c5", "commit": "not an object"},
  {"sha": "c6"},
  {"sha": 6, "commit": {}},
  {"sha": "c8", "commit": {"author": {"date": "yesterday"}}},
  "not an object"
])";

const char* const branchEntries = R"([
  {"name": "main", "commit": {"sha": "s1", "url": "u"}, "protected": true, "protection": {"x": 1}},
  {"name": "b", "commit": null},
  {"name": "c", "commit": {"sha": 5}},
  {"name": 3},
  {"commit": {"sha": "s"}}
])";

const char* const pullRequestEntries = R"([
  {"number": 1, "title": "T", "state": "open", "user": {"login": "ada", "id": 1}, "created_at": "2024-03-01T10:00:00Z",
   "updated_at": "2024-03-02T10:00:00Z", "additions": 5, "deletions": 2, "head": {"repo": {"name": "x"}}},
  {"number": 2, "user": null, "title": null},
  {"number": 3, "user": {"login": 4}, "additions": "many"},
  {"number": "4"},
  {"title": "no number"},
  {"number": 6, "created_at": "not a date"}
])";

const char* const contributorEntries = R"([
  {"login": "ada", "id": 1, "contributions": 30, "type": "User"},
  {"login": "bob"},
  {"login": "eve", "contributions": "lots"},
  {"contributions": 3}
])";

TEST(GitHubRows, TheSelectedMembersBuildTheRowsTheWholeEntriesBuild)
{
    expectSameRows(github_rows::commitRow, github_rows::commitMembers, commitEntries, "commits");
    expectSameRows(github_rows::branchRow, github_rows::branchMembers, branchEntries, "branches");
    expectSameRows(github_rows::pullRequestRow, github_rows::pullRequestMembers, pullRequestEntries, "pull requests");
    expectSameRows(github_rows::contributorRow, github_rows::contributorMembers, contributorEntries, "contributors");
}

TEST(GitHubRows, ThePublishedExampleListsBuildTheSameRowsFromTheSelectedMembers)
{
    const QString folder = test::publishedExamplesPath(QStringLiteral("github"));
    if (!QDir(folder).exists())
        GTEST_SKIP() << test::publishedExamplesMissing(folder);
    const auto bytes = [&](const char* name) {
        QFile file(folder + QLatin1Char('/') + QLatin1String(name));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        return file.readAll();
    };
    expectSameRows(github_rows::commitRow, github_rows::commitMembers, bytes("repos-list-commits.json"), "commits");
    expectSameRows(github_rows::branchRow, github_rows::branchMembers, bytes("repos-list-branches.json"), "branches");
    expectSameRows(github_rows::pullRequestRow, github_rows::pullRequestMembers, bytes("pulls-list.json"),
                   "pull requests");
    expectSameRows(github_rows::contributorRow, github_rows::contributorMembers, bytes("repos-list-contributors.json"),
                   "contributors");
}

}  // namespace
}  // namespace kestrune
