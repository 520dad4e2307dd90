// The milestone issue body as the parser reads it: sections, value lines, issue lines, owner and
// date rules, markers and the warnings each produces; and the bodies the milestone dialogs write.
#include "features/planning/data/planning_parser.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

using namespace kestrune;

namespace {

// Without points the reference carries std::nullopt, which compares unequal to zero: "(0 pts)"
// must give 0, while a line with no points, or with points that do not parse, must give none.
ParsedIssueReference ref(const char* owner, const char* repo, qint64 number,
                         std::optional<qint64> points = std::nullopt)
{
    return ParsedIssueReference({
        .owner = QString::fromUtf8(owner),
        .repo = QString::fromUtf8(repo),
        .issueNumber = number,
        .storyPoints = points,
    });
}

// Builds the expected warning that a parsed one is compared with in full, so severity, text, line
// and context must all match. Line numbers count from 1 and include blank lines: in "\n\n##
// Must\n\n- x#1" the issue line is number 5.
ParseWarning warning(ParseWarningSeverity severity, const QString& message, std::optional<qint64> line,
                     std::optional<QString> context = std::nullopt)
{
    return ParseWarning({.severity = severity, .message = message, .lineNumber = line, .context = context});
}

// Compared character for character as the context of each refused issue line, so a change to the
// parser's hint text has to be made here as well.
const QString invalidContext = QStringLiteral("Expected format: - owner/repo#123 or - repo#123 (5pts)");

// Expected when an issue line has no readable reference, or when its number exceeds the signed
// 64-bit range. The quoted text is the whole line with its list marker, not just the part that
// failed.
ParseWarning invalidReference(const QString& line, qint64 number)
{
    return warning(ParseWarningSeverity::warning, "Invalid issue reference format: \"" + line + "\"", number,
                   invalidContext);
}

// Expected for "repo#N" without an owner. This form is recognised before the number's size
// matters: "- repo#99999999999999999999" gives this warning and not the invalid-format one.
ParseWarning missingOwner(const QString& line, qint64 number)
{
    return warning(ParseWarningSeverity::warning, "Issue reference missing owner: \"" + line + "\"", number,
                   QStringLiteral("Use format: owner/repo#123"));
}

// Expected when the value has no blank inside but is not an @ followed by a plain user name. It is
// only an info, and the owner is still set to the value as written: "alice" stays "alice" and
// "@@alice" keeps both signs.
ParseWarning normalizedOwner(const QString& value, qint64 number)
{
    return warning(ParseWarningSeverity::info, "Owner normalized: added @ prefix to \"" + value + "\"", number);
}

// Expected when the value is empty or has a blank inside. Unlike the normalized case it leaves the
// milestone without an owner, even if an earlier Owner line was good.
ParseWarning invalidOwner(const QString& value, qint64 number)
{
    return warning(ParseWarningSeverity::warning, "Invalid owner format: \"" + value + "\" (expected @username)",
                   number);
}

// Expected when the text is not exactly four, two and two ASCII digits joined by hyphens. The
// value is what follows the prefix without the leading blank, so "Commit:" alone is quoted as an
// empty string.
ParseWarning badDateFormat(const QString& value, qint64 number)
{
    return warning(ParseWarningSeverity::error, "Invalid date format: \"" + value + "\" (expected YYYY-MM-DD)", number);
}

// Expected when the shape is right but the day, after rolling over, falls outside the years 1 to
// 9999. So "9999-12-32" ends here because it rolls into year 10000, while "0000-12-32" rolls to 1
// January of year 1 and is accepted.
ParseWarning badDateValue(const QString& value, qint64 number)
{
    return warning(ParseWarningSeverity::error, "Invalid date value: \"" + value + "\"", number);
}

// Expected whenever no Must reference was accepted: the section is missing, empty, or holds only
// refused lines. Stretch issues do not prevent it. It has no line number because it concerns the
// body as a whole.
const ParseWarning noMust =
    warning(ParseWarningSeverity::warning, QStringLiteral("No issues in Must section"), std::nullopt);

// Everything a parse gives but the title; absent and empty unless a case says otherwise.
struct Expected {
    // The rows fill these fields with designated initializers, which C++ accepts only in
    // declaration order. Moving a field breaks the rows that name it, and a new field needs a
    // default so that the existing rows can go on omitting it.
    std::optional<QString> description = std::nullopt;
    // A refused date is expected as absent, not as an invalid QDate. This also holds when an
    // earlier line of the same kind gave a good date, since the failing later line clears it.
    std::optional<QDate> startDate = std::nullopt;
    std::optional<QDate> commitDate = std::nullopt;
    std::optional<QDate> targetDate = std::nullopt;
    // Held without the @ when the value was well formed, so "@alice" is expected as "alice"; a
    // value that drew the normalized info is held unchanged.
    std::optional<QString> owner = std::nullopt;
    // The order is that of the lines in the body, because the lists are compared element by
    // element.
    QList<ParsedIssueReference> must = {};
    QList<ParsedIssueReference> stretch = {};
    // Compared in order too: line warnings first, by rising line number, then the Must warning if
    // there is one.
    QList<ParseWarning> warnings = {};
    // The first complete marker of its kind wins, the opposite of the value lines, where the last
    // one counts.
    std::optional<QString> pbFeatureId = std::nullopt;
    std::optional<QString> pbParentId = std::nullopt;
};

struct Case {
    // Only a pointer, so it has to refer to text that outlives the table. String literals do; a
    // name put together at run time would not.
    const char* name;
    QString body;
    Expected expected;
};

// Uses EXPECT rather than ASSERT throughout, so one run reports each field that differs instead of
// stopping at the first. The title is left out because it does not depend on the body; another
// test covers it.
void expectParsed(const ParsedMilestone& parsed, const Expected& expected, const char* name)
{
    // Adds the case name to failures reported below. Without it they would all point at the same
    // few lines and not say which body was being read.
    SCOPED_TRACE(name);
    EXPECT_EQ(parsed.description(), expected.description);
    EXPECT_EQ(parsed.startDate(), expected.startDate);
    EXPECT_EQ(parsed.commitDate(), expected.commitDate);
    EXPECT_EQ(parsed.targetDate(), expected.targetDate);
    EXPECT_EQ(parsed.owner(), expected.owner);
    EXPECT_EQ(parsed.mustReferences(), expected.must);
    EXPECT_EQ(parsed.stretchReferences(), expected.stretch);
    EXPECT_EQ(parsed.warnings(), expected.warnings);
    EXPECT_EQ(parsed.pbFeatureId(), expected.pbFeatureId);
    EXPECT_EQ(parsed.pbParentId(), expected.pbParentId);
}

// Works on its own copy, so the caller's body keeps its line feeds. "a\nb" becomes "a\r\nb"; the
// bodies passed in hold no carriage return yet, so none is doubled.
QString crlf(QString body)
{
    return body.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
}

// Wraps a single reference as a list, for the rows that expect exactly one issue in a section.
QList<ParsedIssueReference> one(const ParsedIssueReference& reference)
{
    return {reference};
}

// Each body below is also read with CRLF line ends, which must give exactly the same result.
const QList<Case>& cases()
{
    // Each row is a complete body, so one without an accepted Must issue has to list noMust as
    // well. Oversized numbers differ by place: 99999999999999999999 as points only drops the
    // points, but as an issue number refuses the line. Letters match as ASCII only, since Unicode
    // case folding would turn the Kelvin sign into k and the long s into s. Dates roll over month
    // first: in 2024-99-99, month 99 is March 2032, and its day 99 is 7 June.
    static const QList<Case> table = {
        {"empty body", "", {.warnings = {noMust}}},
        {"prose only", "Some words.\n\n### Notes\n<!-- a comment -->\n+ a/b#1", {.warnings = {noMust}}},

        // Headings: the rest after "## " trimmed and lower-cased.
        {"heading Must", "## Must\n- a/b#1", {.must = one(ref("a", "b", 1))}},
        {"heading lower case", "## must\n- a/b#1", {.must = one(ref("a", "b", 1))}},
        {"heading capitals", "## MUST\n- a/b#1", {.must = one(ref("a", "b", 1))}},
        {"heading Must Have", "## Must Have\n- a/b#1", {.must = one(ref("a", "b", 1))}},
        {"heading mUST hAVE", "## mUST hAVE\n- a/b#1", {.must = one(ref("a", "b", 1))}},
        {"heading with extra blanks", "##    Must   \n- a/b#1", {.must = one(ref("a", "b", 1))}},
        {"heading Stretch", "## Stretch\n- a/b#1", {.stretch = one(ref("a", "b", 1)), .warnings = {noMust}}},
        {"heading without blank", "##Must\n- a/b#1", {.warnings = {noMust}}},
        {"level-three heading", "### Must\n- a/b#1", {.warnings = {noMust}}},
        {"heading with colon", "## Must:\n- a/b#1", {.warnings = {noMust}}},
        {"Stretch and a further word", "## Stretch goals\n- a/b#1", {.warnings = {noMust}}},
        {"must  have with two blanks", "## must  have\n- a/b#1", {.warnings = {noMust}}},
        {"other heading ends the section",
         "## Must\n- a/b#1\n## Notes\n- a/b#2\n## Stretch\n- c/d#3",
         {.must = one(ref("a", "b", 1)), .stretch = one(ref("c", "d", 3))}},
        {"lines before any heading", "- a/b#1\n* c/d#2\n## Must\n- a/b#3", {.must = one(ref("a", "b", 3))}},

        // Issue lines and their points.
        {"example line",
         "## Must\n- zezida/raviridaz-api#42 (5 pts) - Breeding event API",
         {.must = one(ref("zezida", "raviridaz-api", 42, 5))}},
        {"star marker, no blank",
         "## Must\n*zezida/raviridaz-api#42 (5 pts)",
         {.must = one(ref("zezida", "raviridaz-api", 42, 5))}},
        {"unit in capitals", "## Must\n- a/b#42 (5 PTS)", {.must = one(ref("a", "b", 42, 5))}},
        {"no unit", "## Must\n- a/b#42 (5)", {.must = one(ref("a", "b", 42, 5))}},
        {"pts after the digits", "## Must\n- a/b#42 (5pts)", {.must = one(ref("a", "b", 42, 5))}},
        {"units pt, point, Points",
         "## Must\n- a/b#1 (1pt)\n- a/b#2(2 point)\n- a/b#3 (3 Points)",
         {.must = {ref("a", "b", 1, 1), ref("a", "b", 2, 2), ref("a", "b", 3, 3)}}},
        {"zero points", "## Must\n- a/b#1 (0 pts)", {.must = one(ref("a", "b", 1, 0))}},
        {"points that do not complete",
         "## Must\n- a/b#1 (5 stories)\n- a/b#2 (5 pts\n- a/b#3 ( 5 pts)\n- a/b#4 (-1)\n- a/b#5 (5 ptss)",
         {.must = {ref("a", "b", 1), ref("a", "b", 2), ref("a", "b", 3), ref("a", "b", 4), ref("a", "b", 5)}}},
        {"points beyond 64 bits", "## Must\n- a/b#1 (99999999999999999999 pts)", {.must = one(ref("a", "b", 1))}},
        {"names keep their case and dots",
         "## Must\n- Acme.Inc/My_Repo.js#7",
         {.must = one(ref("Acme.Inc", "My_Repo.js", 7))}},
        {"digits then letters", "## Must\n- a/b#12abc", {.must = one(ref("a", "b", 12))}},
        {"second reference on the line", "## Must\n- a/b#1 c/d#2", {.must = one(ref("a", "b", 1))}},
        {"largest issue number",
         "## Must\n- a/b#9223372036854775807",
         {.must = one(ref("a", "b", 9223372036854775807))}},
        {"indented line", "## Must\n\t  - a/b#1\u00a0", {.must = one(ref("a", "b", 1))}},
        {"missing owner", "## Must\n- repo#5 (3 pts)", {.warnings = {missingOwner("- repo#5 (3 pts)", 2), noMust}}},
        {"missing owner with a huge number",
         "## Stretch\n- repo#99999999999999999999",
         {.warnings = {missingOwner("- repo#99999999999999999999", 2), noMust}}},
        {"check box", "## Must\n- [ ] a/b#1", {.warnings = {invalidReference("- [ ] a/b#1", 2), noMust}}},
        {"no number", "## Must\n- a/b", {.warnings = {invalidReference("- a/b", 2), noMust}}},
        {"blank in the name", "## Must\n- a b#1", {.warnings = {invalidReference("- a b#1", 2), noMust}}},
        {"issue number beyond 64 bits",
         "## Must\n- a/b#99999999999999999999",
         {.warnings = {invalidReference("- a/b#99999999999999999999", 2), noMust}}},
        {"issue number one past the largest",
         "## Must\n- a/b#9223372036854775808 (3)",
         {.warnings = {invalidReference("- a/b#9223372036854775808 (3)", 2), noMust}}},
        {"non-ASCII digits",
         QString::fromUtf8("## Must\n- a/b#\u0661\u0662"),
         {.warnings = {invalidReference(QString::fromUtf8("- a/b#\u0661\u0662"), 2), noMust}}},
        {"Kelvin sign is not k",
         QString::fromUtf8("## Must\n- \u212a/b#1"),
         {.warnings = {invalidReference(QString::fromUtf8("- \u212a/b#1"), 2), noMust}}},
        {"long s is not s in the unit",
         QString::fromUtf8("## Must\n- a/b#1 (2 pt\u017f)"),
         {.must = one(ref("a", "b", 1))}},
        {"blank lines count",
         "\n\n## Must\n\n- x#1\n- a/b#2",
         {.must = one(ref("a", "b", 2)), .warnings = {missingOwner("- x#1", 5)}}},

        // Value lines, wherever they stand; the last of each kind wins, also when it fails.
        {"header lines",
         "Description: Ship it \nStart: 2024-01-02\nCommit: 2024-02-03\nTarget: 2024-03-04\nOwner: @alice\n## Must\n- "
         "a/b#1",
         {.description = "Ship it",
          .startDate = QDate(2024, 1, 2),
          .commitDate = QDate(2024, 2, 3),
          .targetDate = QDate(2024, 3, 4),
          .owner = "alice",
          .must = one(ref("a", "b", 1))}},
        {"value lines inside Must keep the section",
         "## Must\n- a/b#1\nDescription: inside\nOwner: @bob\n- a/b#2",
         {.description = "inside", .owner = "bob", .must = {ref("a", "b", 1), ref("a", "b", 2)}}},
        {"empty description", "Description: first\nDescription:   ", {.warnings = {noMust}}},
        {"second Commit wins",
         "Commit: 2024-01-01\nCommit: 2024-05-06",
         {.commitDate = QDate(2024, 5, 6), .warnings = {noMust}}},
        {"bad second Commit",
         "Commit: 2024-01-01\nCommit: 2024/05/06",
         {.warnings = {badDateFormat("2024/05/06", 2), noMust}}},
        {"prefixes are case-sensitive",
         "commit: nonsense\nOWNER: x y\nDescription:x",
         {.description = "x", .warnings = {noMust}}},

        // Owner rule.
        {"owner without @", "Owner: alice", {.owner = "alice", .warnings = {normalizedOwner("alice", 1), noMust}}},
        {"owner with a dot",
         "Owner: @alice.smith",
         {.owner = "@alice.smith", .warnings = {normalizedOwner("@alice.smith", 1), noMust}}},
        {"owner with two @",
         "Owner: @@alice",
         {.owner = "@@alice", .warnings = {normalizedOwner("@@alice", 1), noMust}}},
        {"owner full name", "Owner: Alice Smith", {.warnings = {invalidOwner("Alice Smith", 1), noMust}}},
        {"owner empty", "Owner:", {.warnings = {invalidOwner("", 1), noMust}}},
        {"bad owner clears a good one",
         "Owner: @alice\nOwner: @ alice",
         {.warnings = {invalidOwner("@ alice", 2), noMust}}},

        // Date rule: normalised like a calendar that rolls over.
        {"30 February 2024", "Commit: 2024-02-30", {.commitDate = QDate(2024, 3, 1), .warnings = {noMust}}},
        {"30 February 2023", "Commit: 2023-02-30", {.commitDate = QDate(2023, 3, 2), .warnings = {noMust}}},
        {"month 13", "Start: 2024-13-01", {.startDate = QDate(2025, 1, 1), .warnings = {noMust}}},
        {"day 0", "Target: 2024-03-00", {.targetDate = QDate(2024, 2, 29), .warnings = {noMust}}},
        {"month 0", "Target: 2024-00-15", {.targetDate = QDate(2023, 12, 15), .warnings = {noMust}}},
        {"month 99 day 99", "Commit: 2024-99-99", {.commitDate = QDate(2032, 6, 7), .warnings = {noMust}}},
        // Only years that four digits write, after rolling over.
        {"year 0", "Commit: 0000-01-01", {.warnings = {badDateValue("0000-01-01", 1), noMust}}},
        {"day 0 of year 1", "Start: 0001-01-00", {.warnings = {badDateValue("0001-01-00", 1), noMust}}},
        {"year 0 rolling into year 1", "Commit: 0000-12-32", {.commitDate = QDate(1, 1, 1), .warnings = {noMust}}},
        {"first and last writable days",
         "Start: 0001-01-01\nTarget: 9999-12-31",
         {.startDate = QDate(1, 1, 1), .targetDate = QDate(9999, 12, 31), .warnings = {noMust}}},
        {"rolling into year 10000", "Target: 9999-12-32", {.warnings = {badDateValue("9999-12-32", 1), noMust}}},
        {"month 13 of 9999", "Commit: 9999-13-01", {.warnings = {badDateValue("9999-13-01", 1), noMust}}},
        {"five-digit year", "Commit: 10000-01-01", {.warnings = {badDateFormat("10000-01-01", 1), noMust}}},
        {"one-digit month", "Commit: 2024-3-05", {.warnings = {badDateFormat("2024-3-05", 1), noMust}}},
        {"slashes", "Start: 2024/03/05", {.warnings = {badDateFormat("2024/03/05", 1), noMust}}},
        {"text after the date", "Target: 2024-03-05 noon", {.warnings = {badDateFormat("2024-03-05 noon", 1), noMust}}},
        {"empty date", "Commit:", {.warnings = {badDateFormat("", 1), noMust}}},
        {"full-width digits",
         QString::fromUtf8("Commit: \uff12\uff10\uff12\uff14-03-05"),
         {.warnings = {badDateFormat(QString::fromUtf8("\uff12\uff10\uff12\uff14-03-05"), 1), noMust}}},

        // Markers: over the whole body, first of each kind, case-sensitive.
        {"markers",
         "## Must\n- a/b#1 <!-- kestrune:pb_feature_id:f1 -->\n<!--kestrune:pb_parent_id:p1-->\n"
         "<!-- kestrune:pb_feature_id:f2 -->\n<!-- kestrune:pb_parent_id:p2 -->",
         {.must = one(ref("a", "b", 1)), .pbFeatureId = "f1", .pbParentId = "p1"}},
        {"marker id ends at -->", "<!-- kestrune:pb_feature_id:abc-->", {.warnings = {noMust}, .pbFeatureId = "abc"}},
        {"marker in other case",
         "<!-- Kestrune:pb_feature_id:x -->\n<!-- kestrune:PB_PARENT_ID:y -->",
         {.warnings = {noMust}}},
        {"later marker after a broken one",
         "<!-- kestrune:pb_feature_id: x -->\n<!-- kestrune:pb_feature_id:y -->",
         {.warnings = {noMust}, .pbFeatureId = "y"}},

        // The Must warning comes last, after the line warnings, without a line number.
        {"warnings in line order",
         "Owner: x\n## Stretch\n- y#1\nCommit: soon\n- a/b#2",
         {.owner = "x",
          .stretch = one(ref("a", "b", 2)),
          .warnings = {normalizedOwner("x", 1), missingOwner("- y#1", 3), badDateFormat("soon", 4), noMust}}},
    };
    // The table is a function-local static, built on the first call, so the reference stays valid
    // for the rest of the run.
    return table;
}

// Unicode white space in every place the patterns allow white space, for three kinds of blank.
const QList<Case>& blankCases()
{
    // Holds ready-made names for the four rows made from each blank. Case keeps only a pointer to
    // its name, so one joined together inside the loop would be gone by the time the test reads
    // it.
    struct Blank {
        const char* issueLine;
        const char* markers;
        const char* markerId;
        const char* unitless;
        // The blank itself as UTF-8 bytes; it has to be decoded before it is joined into a body.
        const char* text;
    };
    static const Blank blanks[] = {
        {"U+00A0 in an issue line", "U+00A0 in markers", "marker id ends at U+00A0", "U+00A0 before )", "\u00a0"},
        {"U+2003 in an issue line", "U+2003 in markers", "marker id ends at U+2003", "U+2003 before )", "\u2003"},
        {"U+3000 in an issue line", "U+3000 in markers", "marker id ends at U+3000", "U+3000 before )", "\u3000"},
    };
    // The lambda is called on the spot and only once, giving three blanks times four rows, twelve
    // in all.
    static const QList<Case> table = [] {
        QList<Case> rows;
        for (const Blank& blank : blanks) {
            // Decoding turns the two or three bytes into one QChar. Each body then holds a single
            // white-space character where b is inserted, and two where b is written twice.
            const QString b = QString::fromUtf8(blank.text);
            // After the marker, before "(" and before the unit.
            rows.append({blank.issueLine,
                         "## Must\n-" + b + "a/b#1" + b + "(3" + b + "pts)\n*" + b + b + "c/d#2 (5)",
                         {.must = {ref("a", "b", 1, 3), ref("c", "d", 2, 5)}}});
            // White space between the digits and ")" is allowed even without a unit, so the points
            // are 3. Directly after "(" it is not: "( 5 pts)" in the other table loses its points.
            rows.append({blank.unitless, "## Must\n- a/b#1 (3" + b + ")", {.must = one(ref("a", "b", 1, 3))}});
            // After "<!--" and before "-->".
            rows.append(
                {blank.markers,
                 "<!--" + b + "kestrune:pb_feature_id:f1" + b + "-->\n<!--" + b + b + "kestrune:pb_parent_id:p1-->",
                 {.warnings = {noMust}, .pbFeatureId = "f1", .pbParentId = "p1"}});
            // The id is what comes before the blank; a word after it is no marker.
            rows.append({blank.markerId,
                         "<!-- kestrune:pb_feature_id:f1" + b + "x -->\n<!-- kestrune:pb_feature_id:f2" + b + "-->",
                         {.warnings = {noMust}, .pbFeatureId = "f2"}});
        }
        return rows;
    }();
    return table;
}

}  // namespace

// Runs each row twice against the same expectation. In the CRLF run a carriage return left on a
// line would show up in a description, an owner or the text quoted by a warning, or would make a
// date fail its format.
TEST(PlanningParser, ReadsEachCaseExactlyAndTheSameWithCrlfLineEnds)
{
    // One const parser reads all the bodies, so anything it kept from one body could surface as a
    // mismatch in the next.
    const PlanningParser parser;
    // The sum is a temporary list, which the range-for keeps alive until the loop ends, so the
    // references into it stay valid.
    for (const Case& c : cases() + blankCases()) {
        expectParsed(parser.parseMilestone(QStringLiteral("Title"), c.body), c.expected, c.name);
        // Gives the second run its own name, so a failure tells which line ends caused it. The
        // string is a local because expectParsed takes a plain character pointer, which must stay
        // valid during the call.
        const std::string crlfName = std::string(c.name) + " (CRLF)";
        expectParsed(parser.parseMilestone(QStringLiteral("Title"), crlf(c.body)), c.expected, crlfName.c_str());
    }
}

// Covers what the tables leave out: the title, and which severities hasErrors counts.
TEST(PlanningParser, KeepsTheTitleAsGivenAndCountsOnlyDateWarningsAsErrors)
{
    const PlanningParser parser;
    const ParsedMilestone parsed =
        parser.parseMilestone(QStringLiteral("  v1.0 Release "), QStringLiteral("Owner: x y"));
    // Neither the leading blanks nor the trailing one may be trimmed, unlike the text of headings
    // and descriptions.
    EXPECT_EQ(parsed.title(), QStringLiteral("  v1.0 Release "));
    // This body gives two entries, the invalid owner and the empty Must section. Both have warning
    // severity, so the list is not empty and still holds no error.
    EXPECT_FALSE(ParseWarningListExtension::hasErrors(parsed.warnings()));

    // The month and the day have one digit each, so the format check fails with error severity.
    // The null title plays no part in the result.
    const ParsedMilestone failed = parser.parseMilestone(QString(), QStringLiteral("Commit: 2024-1-1"));
    EXPECT_TRUE(ParseWarningListExtension::hasErrors(failed.warnings()));
}

namespace {

// Has the same fields as Case, but its rows are read only with line feeds, the line ends the
// dialogs write.
struct DialogCase {
    const char* name;
    QString body;
    Expected expected;
};

}  // namespace

// Bodies in the form the create and edit milestone dialogs write them: header lines, an empty line,
// the Must section, an empty line and the Stretch section, every line ending in a line feed.
TEST(PlanningParser, ReadsDialogBodiesBackWithoutWarnings)
{
    // Stands in an otherwise empty section. It contains "owner/repo#123" but starts with neither
    // "-" nor "*", so it must give no reference and no line warning. It is no marker either,
    // because no "kestrune:" follows the opening.
    const QString mustPlaceholder = QStringLiteral("<!-- Add must-have issues here in format: owner/repo#123 -->\n");
    const QString stretchPlaceholder =
        QStringLiteral("<!-- Add stretch goal issues here in format: owner/repo#123 -->\n");
    // The rows expect no line warnings at all; the only warning that may appear is noMust, in the
    // two bodies whose Must section holds just the placeholder. Owners are written with their @,
    // which avoids the normalized info. Points are written as "pts" even for one, so "(1pts)" has
    // to read as 1.
    const DialogCase dialogCases[] = {
        {"create: dates, owner and both lists",
         "Commit: 2026-03-05\nTarget: 2026-03-20\nOwner: @alice\n\n## Must\n- acme/api#12 (3pts)\n- acme/web#7\n"
         "- Other-Org/site.io#1 (13pts)\n\n## Stretch\n- acme/api#30 (1pts)\n",
         {.commitDate = QDate(2026, 3, 5),
          .targetDate = QDate(2026, 3, 20),
          .owner = "alice",
          .must = {ref("acme", "api", 12, 3), ref("acme", "web", 7), ref("Other-Org", "site.io", 1, 13)},
          .stretch = one(ref("acme", "api", 30, 1))}},
        {"create: nothing but a Must issue",
         "\n## Must\n- acme/api#1\n\n## Stretch\n" + stretchPlaceholder,
         {.must = one(ref("acme", "api", 1))}},
        {"create: only a commit date",
         "Commit: 2026-12-31\n\n## Must\n- a_b/c-d#99 (8pts)\n\n## Stretch\n" + stretchPlaceholder,
         {.commitDate = QDate(2026, 12, 31), .must = one(ref("a_b", "c-d", 99, 8))}},
        {"create: both lists empty",
         "Owner: @bob_2-x\n\n## Must\n" + mustPlaceholder + "\n## Stretch\n" + stretchPlaceholder,
         {.owner = "bob_2-x", .warnings = {noMust}}},
        {"edit: every header line",
         "Description: Breeding events for the public API\nStart: 2026-02-02\nCommit: 2026-03-05\nTarget: 2026-04-01\n"
         "Owner: @zezida\n\n## Must\n- zezida/raviridaz-api#42 (5pts)\n\n## Stretch\n- zezida/raviridaz-web#3\n",
         {.description = "Breeding events for the public API",
          .startDate = QDate(2026, 2, 2),
          .commitDate = QDate(2026, 3, 5),
          .targetDate = QDate(2026, 4, 1),
          .owner = "zezida",
          .must = one(ref("zezida", "raviridaz-api", 42, 5)),
          .stretch = one(ref("zezida", "raviridaz-web", 3))}},
        {"edit: empty Must, then the markers a push adds",
         "Description: Later\nStart: 2026-01-05\n\n## Must\n" + mustPlaceholder + "\n## Stretch\n- a/b#1 (2pts)\n"
             + "<!-- kestrune:pb_feature_id:8c1f-22 -->\n<!-- kestrune:pb_parent_id:77aa -->\n",
         {.description = "Later",
          .startDate = QDate(2026, 1, 5),
          .stretch = one(ref("a", "b", 1, 2)),
          .warnings = {noMust},
          .pbFeatureId = "8c1f-22",
          .pbParentId = "77aa"}},
    };
    const PlanningParser parser;
    for (const DialogCase& c : dialogCases)
        expectParsed(parser.parseMilestone(QStringLiteral("Milestone"), c.body), c.expected, c.name);
}

// Guards against a marker search that gives up on a long body. If it stopped early, for instance
// at a match limit of the regular expression engine, the valid marker at the end would be lost
// without any warning.
TEST(PlanningParser, FindsAMarkerBehindAWholeBodyOfUnclosedOnes)
{
    // Each unclosed marker makes the pattern scan to the end of the body before it gives up.
    QString body;
    // The piece is 27 characters long, so the loop adds 2371 of them and stops at 64017. No piece
    // contains white space, so an id begun in one runs on through all that follow. Scanning to the
    // end from each opening adds up to about 76 million characters.
    while (body.size() < 64000)
        body += QStringLiteral("<!--kestrune:pb_parent_id:x");
    // The blank between "--" and ">" keeps this from closing the last unclosed marker, which would
    // otherwise supply the id. The complete marker follows on its own line.
    body += QStringLiteral(" -- >\n<!-- kestrune:pb_parent_id:found -->");
    const ParsedMilestone parsed = PlanningParser().parseMilestone(QStringLiteral("Title"), body);
    // An absent id compares unequal to a string, so this checks both that a marker was found and
    // that it was the complete one.
    EXPECT_EQ(parsed.pbParentId(), QStringLiteral("found"));
}
