// The stored text of score evidence: its exact form, and what reading back forgives.
#include "features/scoring/data/score_evidence_json.h"

#include "evidence_text.h"

#include <gtest/gtest.h>

using namespace kestrune;
using kestrune::test::evidenceLines;

// The whole encoded string is compared, so key order, the lack of spaces and an explicit null for
// an unset detail are all part of the stored format. Changing any of them in the encoder fails
// here.
TEST(ScoreEvidenceJson, WritesCompactObjectsWithFourKeysInOrder)
{
    const QList<ScoreEvidence> items{
        ScoreEvidence(
            {.label = "Open PRs", .value = "11", .detail = "High PR backlog", .impact = EvidenceImpact::negative}),
        ScoreEvidence({.label = "Stale PRs (>14d)", .value = "0", .impact = EvidenceImpact::positive}),
        ScoreEvidence({.label = "Default branch", .value = "ma\"in \u00e9", .impact = EvidenceImpact::neutral}),
    };
    EXPECT_EQ(
        ScoreEvidenceJson::encode(items),
        QString::fromUtf8(
            R"js([{"label":"Open PRs","value":"11","detail":"High PR backlog","impact":"negative"},)js"
            R"js({"label":"Stale PRs (>14d)","value":"0","detail":null,"impact":"positive"},)js"
            "{\"label\":\"Default branch\",\"value\":\"ma\\\"in \u00e9\",\"detail\":null,\"impact\":\"neutral\"}]"));
    EXPECT_EQ(ScoreEvidenceJson::encode({}), "[]");

    // What is written reads back item for item.
    EXPECT_EQ(evidenceLines(ScoreEvidenceJson::decode(ScoreEvidenceJson::encode(items))), evidenceLines(items));
}

// Decoding signals no error: a rejected text and a stored "[]" both give an empty list, so a
// caller cannot tell them apart by the result.
TEST(ScoreEvidenceJson, ReadsWellFormedTextsAndGivesAnEmptyListForAnythingElse)
{
    struct Case {
        // nullopt means no stored text at all and is tried apart from the empty string.
        std::optional<QString> stored;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {R"([{"label":"Bus factor","value":"1","detail":"Single point of failure","impact":"negative"}])",
         {"Bus factor|1|Single point of failure|negative"}},
        // Key order and extra keys do not matter.
        {R"([{"impact":"neutral","detail":null,"value":"Active","label":"Repository","extra":1}])",
         {"Repository|Active|null|neutral"}},
        {"[]", {}},
        {std::nullopt, {}},
        {"not json", {}},
        {"", {}},
        {R"({"label":"Bus factor","value":"1","detail":null,"impact":"negative"})", {}},
        {R"(["Bus factor"])", {}},
        // One bad element spoils the whole list.
        {R"([{"label":"a","value":"1","detail":null,"impact":"neutral"},{"label":"b","value":"2","impact":"neutral"}])",
         {}},
        {R"([{"label":"a","value":1,"detail":null,"impact":"neutral"}])", {}},
        {R"([{"label":"a","value":"1","detail":3,"impact":"neutral"}])", {}},
        {R"([{"label":"a","value":"1","detail":null,"impact":"bad"}])", {}},
        {R"([{"label":"a","value":"1","detail":null,"impact":"Neutral"}])", {}},
        {R"([{"label":"a","value":"1","detail":null}])", {}},
        {R"([{"value":"1","detail":null,"impact":"neutral"}])", {}},
        // The key is "detail", not "details".
        {R"([{"label":"a","value":"1","details":null,"impact":"neutral"}])", {}},
    };
    for (const Case& c : cases) {
        // Names the failing input in the test output; the placeholder is needed because one case
        // has no text.
        SCOPED_TRACE(c.stored.value_or("<null>").toStdString());
        EXPECT_EQ(evidenceLines(ScoreEvidenceJson::decode(c.stored)), c.expected);
    }
}
