// Insights: JSON with severities by name, stored severity numbers, ordering and evidence.
#include "features/insights/domain/insight.h"

#include "support/fixed_clock.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace kestrune;
using kestrune::test::localTime;
using nlohmann::ordered_json;

namespace {

// Only the label and value are given here, while the next fixture also has a detail, so together
// they show a left-out text written as null and a present one written as itself. Neither sets a
// url.
const InsightEvidence mustRemaining({.label = "Must-have remaining", .value = "8 points"});
const InsightEvidence daysLeft({.label = "Days left", .value = "3", .detail = "Commit date is Friday"});

// Builds an insight in which only the severity, evidence and repository id vary. Everything else
// is fixed, so two calls with equal arguments must give equal records, and the equality test
// relies on that. The action URL is left unset and therefore reads as null until a test sets it
// with copyWith.
InsightEntity insight(InsightSeverity severity, QList<InsightEvidence> evidence,
                      std::optional<QString> repositoryId = std::nullopt)
{
    return InsightEntity({
        .id = "i1",
        .workspaceId = "w1",
        .repositoryId = std::move(repositoryId),
        .type = InsightType::risk,
        .severity = severity,
        .title = "Milestone at risk",
        .explanation = "Two critical risks.",
        .evidence = std::move(evidence),
        .isDismissed = false,
        .createdAt = localTime(2024, 3, 15, 10),
    });
}

}  // namespace

TEST(InsightEntity, JsonWritesEveryKeyWithSeverityByName)
{
    const InsightEntity milestoneInsight = insight(InsightSeverity::high, {mustRemaining, daysLeft});
    // Comparing the dumped text instead of a parsed object also pins the key order and the
    // presence of keys whose value is null. The creation time is local, so it is written without a
    // zone mark.
    EXPECT_EQ(milestoneInsight.toJson().dump(),
              R"({"id":"i1","workspaceId":"w1","repositoryId":null,"type":"risk","severity":"high",)"
              R"("title":"Milestone at risk","explanation":"Two critical risks.",)"
              R"("evidence":[{"label":"Must-have remaining","value":"8 points","detail":null,"url":null},)"
              R"({"label":"Days left","value":"3","detail":"Commit date is Friday","url":null}],)"
              R"("actionUrl":null,"isDismissed":false,"createdAt":"2024-03-15T10:00:00.000"})");
    EXPECT_EQ(InsightSeverity(InsightSeverity::high).value(), 3);  // the stored form

    // The copy replaces just the two fields named. The repository id given to the builder has to
    // survive it, and the assertions below check both kinds.
    const InsightEntity repoInsight =
        insight(InsightSeverity::low, {}, QStringLiteral("r1"))
            .copyWith({.type = InsightType::hero, .actionUrl = "https://github.com/acme/api"});
    const ordered_json json = repoInsight.toJson();
    EXPECT_EQ(json["repositoryId"], "r1");
    EXPECT_EQ(json["type"], "hero");
    // No evidence is written as an empty array, not as null or a left-out key.
    EXPECT_EQ(json["evidence"], ordered_json::array());
    EXPECT_EQ(json["actionUrl"], "https://github.com/acme/api");
}

TEST(InsightEntity, TextFormShowsEmptyEvidenceAsBrackets)
{
    // Unlike the JSON, the text form leaves strings unquoted, prefixes enumeration values with
    // their type name and puts a space between date and time.
    EXPECT_EQ(insight(InsightSeverity::critical, {}).toString(),
              "InsightEntity(id: i1, workspaceId: w1, repositoryId: null, type: InsightType.risk, "
              "severity: InsightSeverity.critical, title: Milestone at risk, explanation: Two critical risks., "
              "evidence: [], actionUrl: null, isDismissed: false, createdAt: 2024-03-15 10:00:00.000)");
}

TEST(InsightEntity, EvidenceOrderMattersForEquality)
{
    EXPECT_EQ(insight(InsightSeverity::high, {mustRemaining, daysLeft}),
              insight(InsightSeverity::high, {mustRemaining, daysLeft}));
    // Equal records must hash alike to work as keys in hashed containers. Nothing is asserted
    // about the hashes of unequal ones, since those may collide.
    EXPECT_EQ(qHash(insight(InsightSeverity::high, {mustRemaining, daysLeft})),
              qHash(insight(InsightSeverity::high, {mustRemaining, daysLeft})));
    EXPECT_NE(insight(InsightSeverity::high, {mustRemaining, daysLeft}),
              insight(InsightSeverity::high, {daysLeft, mustRemaining}));
    // Both evidence lists are empty, so the severity is the sole difference.
    EXPECT_NE(insight(InsightSeverity::high, {}), insight(InsightSeverity::medium, {}));
}

TEST(InsightSeverity, NumbersOrderAndReadBack)
{
    struct Case {
        InsightSeverity severity;
        int value;
        const char* name;
    };
    const Case cases[] = {
        {InsightSeverity::critical, 4, "critical"},
        {InsightSeverity::high, 3, "high"},
        {InsightSeverity::medium, 2, "medium"},
        {InsightSeverity::low, 1, "low"},
    };
    // Each row is checked in both directions: high gives 3 and 3 gives high back, while the JSON
    // form carries the name and not the number.
    for (const Case& c : cases) {
        EXPECT_EQ(c.severity.value(), c.value);
        EXPECT_EQ(c.severity.name(), c.name);
        EXPECT_EQ(InsightSeverity::fromValue(c.value), c.severity);
        EXPECT_EQ(c.severity.toJson(), ordered_json(c.name));
    }
    // The valid numbers run from 1 to 4. The strict lookup throws for 5, just above them, while
    // the lenient one returns the given fallback for 0, just below.
    EXPECT_THROW(InsightSeverity::fromValue(5), ArgumentError);
    EXPECT_EQ(InsightSeverity::fromValueOr(0, InsightSeverity::low), InsightSeverity::low);

    QList<InsightEntity> insights{insight(InsightSeverity::medium, {}), insight(InsightSeverity::critical, {}),
                                  insight(InsightSeverity::low, {}), insight(InsightSeverity::high, {})};
    // Sorting by descending number puts the most severe first: the input 2, 4, 1, 3 becomes 4, 3,
    // 2, 1. The comparison must stay strict, as std::sort requires, and no number repeats, so its
    // lack of stability cannot affect the result.
    std::sort(insights.begin(), insights.end(), [](const InsightEntity& a, const InsightEntity& b) {
        return a.severity().value() > b.severity().value();
    });
    QList<InsightSeverity> order;
    for (const InsightEntity& i : insights)
        order.append(i.severity());
    EXPECT_EQ(order, (QList<InsightSeverity>{InsightSeverity::critical, InsightSeverity::high, InsightSeverity::medium,
                                             InsightSeverity::low}));
    EXPECT_EQ(InsightType(InsightType::hero).toString(), "InsightType.hero");
}

TEST(InsightEvidence, TextAndJsonNameLabelValueDetailAndUrl)
{
    EXPECT_EQ(mustRemaining.toString(),
              "InsightEvidence(label: Must-have remaining, value: 8 points, detail: null, url: null)");
    // The copy adds a url to the shared constant without changing it, and the label, value and
    // detail carry over.
    EXPECT_EQ(daysLeft.copyWith({.url = "https://example.test/x"}).toJson().dump(),
              R"({"label":"Days left","value":"3","detail":"Commit date is Friday","url":"https://example.test/x"})");
}
