// The body the milestone dialogs write, line for line, and read back by the milestone parser.

#include "features/planning/data/planning_parser.h"
#include "features/planning/presentation/dialogs/milestone_body.h"

#include <gtest/gtest.h>

namespace kestrune {
namespace {

// The placeholders hold a text shaped like a reference, "owner/repo#123", but inside an HTML
// comment. The parser must not count it: sections with a placeholder are expected to read back
// empty.
const QString kMustPlaceholder = QStringLiteral("<!-- Add must-have issues here in format: owner/repo#123 -->");
const QString kStretchPlaceholder = QStringLiteral("<!-- Add stretch goal issues here in format: owner/repo#123 -->");

// What the parser reads back, in a form a test can compare: "owner/repo#n:points" per reference.
QStringList references(const QList<ParsedIssueReference>& list)
{
    QStringList out;
    for (const ParsedIssueReference& r : list) {
        // Missing points are spelled "none", so they cannot be mistaken for 0 when lists are
        // compared.
        out << r.owner() + "/" + r.repo() + "#" + QString::number(r.issueNumber()) + ":"
                   + (r.storyPoints() ? QString::number(*r.storyPoints()) : QStringLiteral("none"));
    }
    return out;
}

// Builds the same form from the issues that went in, allowing for what the body does not carry:
// points below 1 are not written, so acme/web#7 with 0 points comes back as "acme/web#7:none".
QStringList expectedReferences(const QList<SelectedIssue>& list)
{
    QStringList out;
    for (const SelectedIssue& issue : list) {
        const bool hasPoints = issue.points() && *issue.points() >= 1;
        out << issue.reference() + ":" + (hasPoints ? QString::number(*issue.points()) : QStringLiteral("none"));
    }
    return out;
}

// One row of the table: the fields to write and the exact body expected. The name becomes part of
// the test's name, so it must be unique and use only letters, digits and underscores. readBack
// replaces fields for the three dates only; the other checks still use fields.
struct BodyCase {
    const char* name;
    MilestoneBodyFields fields;
    QString body;
    // What the parser gives back, when that is not `fields`.
    std::optional<MilestoneBodyFields> readBack = std::nullopt;
};

class MilestoneBodyTest : public ::testing::TestWithParam<BodyCase> {};

// Covers points above, at and below zero and none at all, along with a capital in an owner and a
// dot in a repository. It must stay above kCases, which copies it while the file's globals are set
// up in order.
const QList<SelectedIssue> kMust{
    SelectedIssue("acme", "api", 12, "Login", 3),
    SelectedIssue("acme", "web", 7, "Zero", 0),
    SelectedIssue("acme", "api", 5, "Negative", -1),
    SelectedIssue("Acme", "api.v2", 9, "", std::nullopt),
};

// Fields that are not set get no line, while both section headings are written even when empty.
// Typed line breaks become single spaces, so "Commit: 2020-01-01" or "## Stretch" inside a
// description stays part of that line and cannot set a date or open a section. A typed "<!--" is
// broken up as "<! --" for the same reason: only the fields may write a marker.
const BodyCase kCases[] = {
    {"nothing_set", {}, "\n## Must\n" + kMustPlaceholder + "\n\n## Stretch\n" + kStretchPlaceholder + "\n"},
    {"blank_owner",
     {.owner = "   \t "},
     "\n## Must\n" + kMustPlaceholder + "\n\n## Stretch\n" + kStretchPlaceholder + "\n"},
    {"create_fields",
     {.commitDate = QDate(2026, 3, 5),
      .targetDate = QDate(2026, 4, 1),
      .owner = "  alice  ",
      .must = kMust,
      .stretch = {SelectedIssue("acme", "api", 112, "Later", 2)}},
     "Commit: 2026-03-05\nTarget: 2026-04-01\nOwner: @alice\n\n## Must\n- acme/api#12 (3pts)\n- acme/web#7\n"
     "- acme/api#5\n- Acme/api.v2#9\n\n## Stretch\n- acme/api#112 (2pts)\n"},
    {"edit_fields",
     {.description = "  Ship the login  ",
      .startDate = QDate(2026, 1, 2),
      .commitDate = QDate(2026, 3, 5),
      .owner = "bob",
      .stretch = {SelectedIssue("acme", "api", 1)}},
     "Description: Ship the login\nStart: 2026-01-02\nCommit: 2026-03-05\nOwner: @bob\n\n## Must\n" + kMustPlaceholder
         + "\n\n## Stretch\n- acme/api#1\n"},
    {"owner_with_at_signs",
     {.owner = " @@carol "},
     "Owner: @carol\n\n## Must\n" + kMustPlaceholder + "\n\n## Stretch\n" + kStretchPlaceholder + "\n"},
    {"description_lines_joined",
     {.description = "First line\r\nCommit: 2020-01-01\n\n## Stretch\n- acme/api#66\r  last  "},
     "Description: First line Commit: 2020-01-01 ## Stretch - acme/api#66 last\n\n## Must\n" + kMustPlaceholder
         + "\n\n## Stretch\n" + kStretchPlaceholder + "\n"},
    {"owner_lines_joined",
     {.owner = "dave\n## Must\n- acme/api#1"},
     "Owner: @dave ## Must - acme/api#1\n\n## Must\n" + kMustPlaceholder + "\n\n## Stretch\n" + kStretchPlaceholder
         + "\n"},
    {"markers_kept",
     {.pbFeatureId = QStringLiteral("sub-1"), .pbParentId = QStringLiteral("parent-9")},
     "\n## Must\n" + kMustPlaceholder + "\n\n## Stretch\n" + kStretchPlaceholder
         + "\n\n<!-- kestrune:pb_feature_id:sub-1 -->\n<!-- kestrune:pb_parent_id:parent-9 -->\n"},
    {"first_and_last_writable_years",
     {.startDate = QDate(1, 1, 1), .commitDate = QDate(987, 1, 9), .targetDate = QDate(9999, 12, 31)},
     "Start: 0001-01-01\nCommit: 0987-01-09\nTarget: 9999-12-31\n\n## Must\n" + kMustPlaceholder + "\n\n## Stretch\n"
         + kStretchPlaceholder + "\n"},
    // Years four digits cannot write get no line, so the body still reads as a milestone.
    {"unwritable_years",
     {.startDate = QDate(-1, 12, 31), .commitDate = QDate(10000, 1, 1), .targetDate = QDate(2026, 4, 1)},
     "Target: 2026-04-01\n\n## Must\n" + kMustPlaceholder + "\n\n## Stretch\n" + kStretchPlaceholder + "\n",
     MilestoneBodyFields{.targetDate = QDate(2026, 4, 1)}},
    {"typed_marker_is_no_marker",
     {.description = "see <!-- kestrune:pb_feature_id:evil -->"},
     "Description: see <! -- kestrune:pb_feature_id:evil -->\n\n## Must\n" + kMustPlaceholder + "\n\n## Stretch\n"
         + kStretchPlaceholder + "\n"},
};

TEST_P(MilestoneBodyTest, WritesTheLinesAndParsesBackToTheSameFields)
{
    const BodyCase& c = GetParam();
    const QString body = buildMilestoneBody(c.fields);
    EXPECT_EQ(body.toStdString(), c.body.toStdString());
    EXPECT_TRUE(body.endsWith(u'\n'));
    EXPECT_FALSE(body.contains(u'\r'));

    const ParsedMilestone parsed = PlanningParser().parseMilestone("T", body);
    // Warnings may occur, but an error would mean that the parser no longer takes the body for a
    // milestone.
    EXPECT_FALSE(ParseWarningListExtension::hasErrors(parsed.warnings()));
    // Dates that could not be written are missing from the body, so such a case compares with its
    // readBack.
    const MilestoneBodyFields& back = c.readBack ? *c.readBack : c.fields;
    // The description is compared in its normalized form, the one the body holds; an empty one has
    // no line and reads back as none, not as an empty text.
    const QString description = normalizedDescription(c.fields.description);
    EXPECT_EQ(parsed.description(), description.isEmpty() ? std::nullopt : std::optional<QString>(description));
    EXPECT_EQ(parsed.startDate(), back.startDate);
    EXPECT_EQ(parsed.commitDate(), back.commitDate);
    EXPECT_EQ(parsed.targetDate(), back.targetDate);
    const QString owner = normalizedOwner(c.fields.owner);
    // Owners the parser's pattern refuses come back as none; the others as written.
    const bool validOwner = QRegularExpression("^[a-zA-Z0-9_-]+\\z").match(owner).hasMatch();
    EXPECT_EQ(parsed.owner(), validOwner ? std::optional<QString>(owner) : std::nullopt);
    EXPECT_EQ(references(parsed.mustReferences()), expectedReferences(c.fields.must));
    EXPECT_EQ(references(parsed.stretchReferences()), expectedReferences(c.fields.stretch));
    // These also guard the typed marker case: its pbFeatureId is unset, so the parser must find
    // none in the description.
    EXPECT_EQ(parsed.pbFeatureId(), c.fields.pbFeatureId);
    EXPECT_EQ(parsed.pbParentId(), c.fields.pbParentId);
}

INSTANTIATE_TEST_SUITE_P(Bodies, MilestoneBodyTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Two issues are the same when owner, repository and number agree, with case counting; title and
// points play no part. Equal issues must also hash alike, or a QSet or QHash could hold one twice.
TEST(SelectedIssueTest, EqualityReferenceAndMarkdown)
{
    const SelectedIssue issue("acme", "api", 42, "Title", 5);
    EXPECT_EQ(issue, SelectedIssue("acme", "api", 42, "Other", std::nullopt));
    EXPECT_EQ(qHash(issue), qHash(SelectedIssue("acme", "api", 42)));
    EXPECT_NE(issue, SelectedIssue("Acme", "api", 42));
    EXPECT_NE(issue, SelectedIssue("acme", "API", 42));
    EXPECT_NE(issue, SelectedIssue("acme", "api", 43));
    EXPECT_EQ(issue.reference(), "acme/api#42");
    EXPECT_EQ(issue.toMarkdown(), "- acme/api#42 (5pts)");
    // The suffix is "pts" even for 1 point; from 0 down it is left out altogether.
    EXPECT_EQ(issue.withPoints(1).toMarkdown(), "- acme/api#42 (1pts)");
    EXPECT_EQ(issue.withPoints(0).toMarkdown(), "- acme/api#42");
    EXPECT_EQ(issue.withPoints(-3).toMarkdown(), "- acme/api#42");
    EXPECT_EQ(issue.withPoints(std::nullopt).toMarkdown(), "- acme/api#42");
}

// The button text has no leading zero in the day, while the body pads the year to four digits and
// the month and day to two.
TEST(MilestoneDateTextTest, ButtonAndBodyPatterns)
{
    EXPECT_EQ(formatDate(QDate(2026, 3, 5)), "Mar 5, 2026");
    EXPECT_EQ(formatDate(QDate(2026, 12, 31)), "Dec 31, 2026");
    EXPECT_EQ(formatDateForBody(QDate(2026, 3, 5)), "2026-03-05");
    EXPECT_EQ(formatDateForBody(QDate(987, 1, 9)), "0987-01-09");
    // Years outside 1 to 9999 and an invalid date give an empty text, as they do not fit the
    // body's four-digit pattern.
    EXPECT_EQ(formatDateForBody(QDate(10000, 1, 1)), "");
    EXPECT_EQ(formatDateForBody(QDate(-1, 1, 1)), "");
    EXPECT_EQ(formatDateForBody(QDate()), "");
}

}  // namespace
}  // namespace kestrune
