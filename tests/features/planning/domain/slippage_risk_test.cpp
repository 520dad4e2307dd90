// Slippage risks: the recommendations read from their evidence, the list operations, and the
// stored evidence text.
#include "features/planning/domain/slippage_risk.h"
#include "planning_fixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestrune {
namespace {

using test::evidence;
using test::risk;

// A plain copy of what the tests check in a recommendation, so whole lists can be compared and
// printed.
struct Expected {
    std::string title;
    std::string description;
    RiskRecommendationType type;
};

// Keeps the order and the number of entries, so a comparison also fails on an extra, missing or
// moved recommendation.
std::vector<Expected> actual(const QList<RiskRecommendation>& recommendations)
{
    std::vector<Expected> out;
    for (const RiskRecommendation& r : recommendations)
        out.push_back({r.title().toStdString(), r.description().toStdString(), r.type()});
    return out;
}

// GoogleTest finds this through the namespace of its argument and uses it for vector elements as
// well. Moved elsewhere, failures would show raw bytes in place of the texts.
void PrintTo(const Expected& e, std::ostream* out)
{
    *out << "{" << e.title << " / " << e.description << " / " << e.type << "}";
}

// Comparing vectors of Expected depends on this operator, and the library finds it by
// argument-dependent lookup, so it must stay in the same namespace as the struct.
bool operator==(const Expected& a, const Expected& b)
{
    return a.title == b.title && a.description == b.description && a.type == b.type;
}

// n is the number of points that don't fit into the remaining days, and it appears in both texts.
Expected cut(int n)
{
    return {"Cut " + std::to_string(n) + " points from scope",
            "Remove " + std::to_string(n) + " points of work to complete on time at current velocity",
            RiskRecommendationType::cutScope};
}

// n is the number of extra working days, not the total needed; remaining is the full amount of
// open points.
Expected extend(int n, int remaining)
{
    return {"Extend deadline by " + std::to_string(n) + " days",
            "Add " + std::to_string(n) + " working days to complete all " + std::to_string(remaining) + " points",
            RiskRecommendationType::extendDeadline};
}

// Has the same type as cut, so only the texts tell the two apart.
Expected deferStretch(int points)
{
    return {"Move stretch items to next milestone", std::to_string(points) + " points in stretch could be deferred",
            RiskRecommendationType::cutScope};
}

// Achievable points are weekdays times velocity, rounded down, and days needed are points divided
// by velocity, rounded up. For 32 points, 10 days and 1.8 a day, 18 are achievable, so 14 are cut;
// 18 days are needed, so the deadline moves by 8. The items come in the order cut, extension,
// stretch. Both risk types that use this rule treat the same evidence alike.
TEST(RiskRecommendations, CapacityRule)
{
    // The rounding shows in the other cases. With 21 points, 5 days and 2.0 a day, 10 are
    // achievable and 11 are cut, while 10.5 days round up to 11 and extend by 6. At 4.35 a day,
    // 100 days must achieve 435 of 440 points, a cut of 5; the binary product falls just short of
    // 435 and would make it 6.
    const struct {
        const char* name;
        SlippageRiskType type;
        // Values are looked up by label, and a repeated label overrides the earlier one: remaining
        // points of 5 and then 9 count as 9. The current velocity goes first, and the average
        // steps in when it is missing or, like "n/a", holds no number. A required velocity is
        // never used as a substitute. Without weekdays, or with zero, there is no cut and the
        // extension is all the days needed: 10 points at 2.0 give 5.
        QList<Evidence> evidence;
        // Above zero, this adds the deferral item even when the time suffices and nothing is cut
        // or extended. It does not stand alone, though: without remaining points, or with a
        // missing or zero velocity, the whole list is empty despite 5 stretch points.
        qint64 stretchPoints;
        std::vector<Expected> expected;
    } cases[] = {
        {"32 points, 10 days at 1.8: cut 14 (18 achievable), 18 days needed",
         SlippageRiskType::capacityExceeded,
         {evidence("Remaining Points", "32"), evidence("Weekdays Remaining", "10"),
          evidence("Current Velocity", "1.8 pts/day")},
         5,
         {cut(14), extend(8, 32), deferStretch(5)}},
        {"the average velocity when there is no current one; past due alike",
         SlippageRiskType::pastDue,
         {evidence("Remaining Points", "12"), evidence("Weekdays Remaining", "4"),
          evidence("Average Velocity", "2.5 pts/day")},
         0,
         {cut(2), extend(1, 12)}},
        {"21 points, 5 days at 2.0",
         SlippageRiskType::capacityExceeded,
         {evidence("Remaining Points", "21"), evidence("Weekdays Remaining", "5"),
          evidence("Current Velocity", "2.0 pts/day")},
         8,
         {cut(11), extend(6, 21), deferStretch(8)}},
        {"enough time: only the stretch item",
         SlippageRiskType::capacityExceeded,
         {evidence("Remaining Points", "8"), evidence("Weekdays Remaining", "10"),
          evidence("Current Velocity", "1.0 pts/day")},
         3,
         {deferStretch(3)}},
        {"enough time and no stretch: nothing",
         SlippageRiskType::capacityExceeded,
         {evidence("Remaining Points", "8"), evidence("Weekdays Remaining", "10"),
          evidence("Current Velocity", "1.0 pts/day")},
         0,
         {}},
        {"no weekdays: no cut, the extension is the days needed",
         SlippageRiskType::capacityExceeded,
         {evidence("Remaining Points", "10"), evidence("Current Velocity", "2.0 pts/day")},
         0,
         {extend(5, 10)}},
        {"zero weekdays: no cut either",
         SlippageRiskType::pastDue,
         {evidence("Remaining Points", "9"), evidence("Weekdays Remaining", "0"),
          evidence("Current Velocity", "2 pts/day")},
         0,
         {extend(5, 9)}},
        {"a later label wins",
         SlippageRiskType::capacityExceeded,
         {evidence("Remaining Points", "5"), evidence("Weekdays Remaining", "2"),
          evidence("Current Velocity", "1.0 pts/day"), evidence("Remaining Points", "9")},
         0,
         {cut(7), extend(7, 9)}},
        {"a current velocity that is no number falls back to the average",
         SlippageRiskType::capacityExceeded,
         {evidence("Remaining Points", "6"), evidence("Weekdays Remaining", "1"), evidence("Current Velocity", "n/a"),
          evidence("Average Velocity", "2 pts/day")},
         0,
         {cut(4), extend(2, 6)}},
        {"decimal arithmetic: 100 days at 4.35 achieve 435",
         SlippageRiskType::capacityExceeded,
         {evidence("Remaining Points", "440"), evidence("Weekdays Remaining", "100"),
          evidence("Current Velocity", "4.35 pts/day")},
         0,
         {cut(5), extend(2, 440)}},
        {"zero velocity",
         SlippageRiskType::capacityExceeded,
         {evidence("Remaining Points", "32"), evidence("Weekdays Remaining", "10"),
          evidence("Current Velocity", "0.0 pts/day")},
         5,
         {}},
        {"no velocity at all, only the required one",
         SlippageRiskType::capacityExceeded,
         {evidence("Remaining Points", "32"), evidence("Weekdays Remaining", "10"),
          evidence("Required Velocity", "3.2 pts/day")},
         5,
         {}},
        {"no remaining points",
         SlippageRiskType::capacityExceeded,
         {evidence("Weekdays Remaining", "10"), evidence("Current Velocity", "1.8 pts/day")},
         5,
         {}},
        {"past due evidence names no capacity",
         SlippageRiskType::pastDue,
         {evidence("Commit Date", "2024-03-01"), evidence("Days Past Due", "3")},
         5,
         {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(actual(SlippageRiskRecommendations::getRecommendations(risk(c.type, c.evidence), c.stretchPoints)),
                  c.expected)
            << c.name;
    }
}

// These types give exactly one item each, whatever the evidence holds. Only the count in two of
// the titles is taken from it.
TEST(RiskRecommendations, OneFixedItemPerOtherType)
{
    // A count that is missing or has no digits becomes 0, so the item is still given. Digits are
    // joined as in readInteger, which is why "4 of 9" gives 49. The velocity decline and no-issues
    // cases carry evidence that must leave their texts unchanged.
    const struct {
        SlippageRiskType type;
        QList<Evidence> evidence;
        Expected expected;
    } cases[] = {
        {SlippageRiskType::blocked,
         {},
         {"Unblock issues immediately", "Blocked issues prevent progress - identify and resolve blockers",
          RiskRecommendationType::unblockIssue}},
        {SlippageRiskType::velocityDecline,
         {evidence("Current Velocity", "1.0 pts/day")},
         {"Investigate velocity drop", "Check for: scope creep, context switching, team issues, or estimation drift",
          RiskRecommendationType::investigateVelocity}},
        {SlippageRiskType::scopeCreep,
         {},
         {"Review 0 added issues", "Move non-critical additions to stretch or next milestone",
          RiskRecommendationType::cutScope}},
        {SlippageRiskType::scopeCreep,
         {evidence("Issues Added", "3")},
         {"Review 3 added issues", "Move non-critical additions to stretch or next milestone",
          RiskRecommendationType::cutScope}},
        {SlippageRiskType::missingEstimates,
         {evidence("Issues Without Estimates", "4 of 9")},
         {"Add estimates to 49 issues", "Estimate unpointed issues for accurate velocity tracking",
          RiskRecommendationType::addEstimates}},
        {SlippageRiskType::missingEstimates,
         {evidence("Issues Without Estimates", "none")},
         {"Add estimates to 0 issues", "Estimate unpointed issues for accurate velocity tracking",
          RiskRecommendationType::addEstimates}},
        {SlippageRiskType::noVelocityBaseline,
         {},
         {"Complete a sprint iteration", "Finish one sprint in GitHub Projects to establish velocity baseline",
          RiskRecommendationType::investigateVelocity}},
        {SlippageRiskType::noIssues,
         {evidence("Remaining Points", "32"), evidence("Current Velocity", "1.0")},
         {"Add issues to milestone", "Define scope by adding must-have issues", RiskRecommendationType::cutScope}},
    };
    for (const auto& c : cases) {
        // Stretch points only matter to the capacity rule.
        EXPECT_EQ(actual(SlippageRiskRecommendations::getRecommendations(risk(c.type, c.evidence), 5)),
                  std::vector<Expected>{c.expected})
            << c.type;
    }
}

// Errors come first, then warnings, then infos, and equal severities keep their input order. The
// filters keep that order too.
TEST(SlippageRiskList, FiltersAndStableSeverityOrder)
{
    using S = SlippageRiskSeverity;
    const auto a = risk(SlippageRiskType::noIssues, {}, S::info, QStringLiteral("a"));
    const auto b = risk(SlippageRiskType::pastDue, {}, S::error, QStringLiteral("b"));
    const auto c = risk(SlippageRiskType::blocked, {}, S::warning, QStringLiteral("c"));
    const auto d = risk(SlippageRiskType::capacityExceeded, {}, S::error, QStringLiteral("d"));
    const auto e = risk(SlippageRiskType::scopeCreep, {}, S::info, QStringLiteral("e"));
    const auto f = risk(SlippageRiskType::missingEstimates, {}, S::warning, QStringLiteral("f"));
    // The severities are mixed here, so each group has to be gathered from separate places: b and
    // d are the errors, c and f the warnings, a and e the infos.
    const QList<SlippageRiskEntity> all{a, b, c, d, e, f};
    namespace ext = SlippageRiskListExtension;
    EXPECT_EQ(ext::sortedBySeverity(all), (QList<SlippageRiskEntity>{b, d, c, f, a, e}));
    // Here d precedes b and e precedes a in the input, and the result keeps it so. A sort that
    // broke ties by id would pass the line above but fail this one.
    EXPECT_EQ(ext::sortedBySeverity({e, d, a, b}), (QList<SlippageRiskEntity>{d, b, e, a}));
    EXPECT_EQ(ext::errors(all), (QList<SlippageRiskEntity>{b, d}));
    EXPECT_EQ(ext::warnings(all), (QList<SlippageRiskEntity>{c, f}));
    EXPECT_TRUE(ext::hasErrors(all));

    EXPECT_FALSE(ext::hasErrors({}));
    EXPECT_TRUE(ext::sortedBySeverity({}).isEmpty());
    EXPECT_TRUE(ext::errors({a, e}).isEmpty());
    EXPECT_TRUE(ext::warnings({a, e}).isEmpty());
    // An info and a warning together still don't count as an error.
    EXPECT_FALSE(ext::hasErrors({a, c}));
}

// Evidence is stored as one JSON array, and a list that can't be read in full comes back empty
// instead of in part.
TEST(RiskEvidenceJson, WritesCompactArraysAndReadsAllOrNothing)
{
    EXPECT_EQ(RiskEvidenceJson::write({}), QStringLiteral("[]"));
    // The first item has no details and must be written with an explicit null. The second holds a
    // non-ASCII letter and quotation marks: the letter stays as it is in the text, while the
    // quotes are escaped.
    const QList<Evidence> items{
        evidence("Remaining Points", "32"),
        Evidence({.label = QStringLiteral("Velocity"),
                  .value = QString::fromUtf8("1.8 pts/day"),
                  .details = QString::fromUtf8("über \"3\" Sprints")}),
    };
    const QString text = RiskEvidenceJson::write(items);
    EXPECT_EQ(text, QString::fromUtf8(R"([{"label":"Remaining Points","value":"32","details":null},)"
                                      R"({"label":"Velocity","value":"1.8 pts/day","details":"über \"3\" Sprints"}])"));
    // Reading back gives equal items, so neither the null nor the escaping loses anything.
    EXPECT_EQ(RiskEvidenceJson::read(text), items);

    // As the demo data writes it: no "details".
    EXPECT_EQ(RiskEvidenceJson::read(QStringLiteral(R"([{"label":"Days Past Due","value":"3"}])")),
              (QList<Evidence>{evidence("Days Past Due", "3")}));

    // Several of these begin with a good entry, which is lost with the bad one after it: a bare
    // string, a missing value, or a number where text is required. Details may be missing or null,
    // but false is refused. Text after the closing bracket spoils an otherwise valid array.
    const std::optional<QString> unreadable[] = {
        std::nullopt,
        QString(),
        QStringLiteral("[]"),
        QStringLiteral("not json"),
        QStringLiteral(R"({"label":"a","value":"b"})"),
        QStringLiteral(R"([{"label":"a","value":"b"},"c"])"),
        QStringLiteral(R"([{"label":"a","value":"b"},{"label":"c"}])"),
        QStringLiteral(R"([{"label":"a","value":"b"},{"label":"c","value":4}])"),
        QStringLiteral(R"([{"label":"a","value":"b","details":false}])"),
        QStringLiteral(R"([{"label":"a","value":"b"}] trailing)"),
    };
    for (const auto& column : unreadable)
        EXPECT_TRUE(RiskEvidenceJson::read(column).isEmpty())
            << column.value_or(QStringLiteral("<null>")).toStdString();

    // Such a risk still gets the fixed recommendation of its type.
    const SlippageRiskEntity unreadableRisk =
        risk(SlippageRiskType::blocked, RiskEvidenceJson::read(QStringLiteral("{")));
    // The rule for a blocked risk needs no evidence, so losing it changes nothing here. A capacity
    // risk in the same position would get no recommendation, as it can't work without remaining
    // points and a velocity.
    EXPECT_EQ(SlippageRiskRecommendations::getRecommendations(unreadableRisk, 0).size(), 1);
}

// The two forms differ in more than layout. JSON writes bare enum names and a T between date and
// time; the text form puts the type before each enum value and a space in the timestamp.
TEST(SlippageRiskEntity, JsonAndTextForms)
{
    // Only the type, the evidence and the severity are chosen here; the id, explanation and time
    // in both expectations come from the fixture.
    const SlippageRiskEntity r =
        risk(SlippageRiskType::capacityExceeded, {evidence("Remaining Points", "32")}, SlippageRiskSeverity::error);
    EXPECT_EQ(r.toJson().dump(),
              R"({"id":"r1","milestoneId":"m1","riskType":"capacityExceeded","severity":"error","title":"Risk",)"
              R"("explanation":"Why","evidence":[{"label":"Remaining Points","value":"32","details":null}],)"
              R"("detectedAt":"2024-03-04T10:00:00.000"})");
    EXPECT_EQ(r.toString(),
              QStringLiteral("SlippageRiskEntity(id: r1, milestoneId: m1, riskType: SlippageRiskType.capacityExceeded, "
                             "severity: SlippageRiskSeverity.error, title: Risk, explanation: Why, "
                             "evidence: [Evidence(label: Remaining Points, value: 32, details: null)], "
                             "detectedAt: 2024-03-04 10:00:00.000)"));
}

}  // namespace
}  // namespace kestrune
