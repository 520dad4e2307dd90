// Repository health dimensions and levels, score evidence, and the workspace health score.
#include "features/scoring/domain/health_dimensions.h"
#include "features/workspace/domain/workspace_health.h"

#include "support/fixed_clock.h"

#include <gtest/gtest.h>

using namespace kestrune;
using kestrune::test::localTime;
using nlohmann::ordered_json;

namespace {

// Value and detail are fixed, so two results differ only in the label and impact passed in.
HealthEvidence evidence(const char* label, double impact)
{
    return HealthEvidence(
        {.label = label, .value = "2", .impact = impact, .detail = "Two milestones have critical risks"});
}

// Everything but the evidence is constant, the time included, so a difference between two scores
// can come only from their evidence lists.
WorkspaceHealthScore score(QList<HealthEvidence> items)
{
    return WorkspaceHealthScore({
        .score = 0.4,
        .level = WorkspaceHealthLevel::warning,
        .summary = "Some milestones need attention",
        .evidence = std::move(items),
        .calculatedAt = localTime(2024, 3, 15, 10),
        .milestonesAnalyzed = 3,
        .criticalRisks = 1,
        .warningRisks = 2,
        .velocityDeclining = true,
        .hasCapacityIssues = false,
    });
}

}  // namespace

TEST(HealthLevel, ThresholdsAreInclusiveAtTheirLowerEnd)
{
    struct Case {
        double score;
        HealthLevel level;
    };
    // Each boundary is paired with a value just below it: 0.7 is good and 0.6999 medium, 0.4 is
    // medium and 0.3999 poor. The last two rows take off 0.15 four times. Multiplying first gives
    // 1.0 - 0.6 = 0.4, while subtracting step by step ends a hair lower and drops a level. The
    // comparison has no tolerance, so changing how a caller adds up its deductions can change the
    // level.
    const Case cases[] = {
        {1.0, HealthLevel::good},
        {0.7, HealthLevel::good},
        {0.6999, HealthLevel::medium},
        {0.4, HealthLevel::medium},
        {0.3999, HealthLevel::poor},
        {0.0, HealthLevel::poor},
        {1.0 - 4 * 0.15, HealthLevel::medium},                 // exactly 0.4
        {1.0 - 0.15 - 0.15 - 0.15 - 0.15, HealthLevel::poor},  // 0.3999999999999999
    };
    for (const Case& c : cases)
        EXPECT_EQ(HealthLevel::fromScore(c.score), c.level) << c.score;
}

TEST(HealthDimension, KeysDisplayNamesAndReadingStoredKeys)
{
    struct Case {
        HealthDimension dimension;
        const char* key;
        const char* displayName;
    };
    const Case cases[] = {
        {HealthDimension::activity, "activity", "Activity Health"},
        {HealthDimension::risk, "risk", "Risk Exposure"},
        {HealthDimension::structure, "structure", "Structural Clarity"},
        {HealthDimension::ownership, "ownership", "Ownership Confidence"},
    };
    // A dimension added without a row here fails at this point instead of going untested. The
    // assertion stops the test before the loop.
    ASSERT_EQ(HealthDimension::values().size(), std::size(cases));
    for (const Case& c : cases) {
        EXPECT_EQ(c.dimension.key(), c.key);
        EXPECT_EQ(c.dimension.name(), c.key);
        EXPECT_EQ(c.dimension.displayName(), c.displayName);
        EXPECT_EQ(HealthDimension::fromKey(c.key), c.dimension);
        // For the activity row the match and the fallback are the same value, so only the other
        // three rows prove that a known key wins over the fallback.
        EXPECT_EQ(HealthDimension::fromKeyOr(c.key, HealthDimension::activity), c.dimension);
    }
    EXPECT_EQ(HealthDimension(HealthDimension::activity).toString(), "HealthDimension.activity");

    // A stored key that matches none reads as activity; keys compare exactly.
    for (const char* stored : {"Ownership", "quality", "", " risk"})
        EXPECT_EQ(HealthDimension::fromKeyOr(stored, HealthDimension::activity), HealthDimension::activity) << stored;
    // The message is checked as well as the type, hence the try block instead of EXPECT_THROW. It
    // lists the keys in the order activity, risk, structure, ownership, so reordering or adding a
    // dimension changes this text.
    try {
        HealthDimension::fromKey("quality");
        FAIL() << "no error";
    } catch (const ArgumentError& error) {
        EXPECT_STREQ(error.what(),
                     "`quality` is not one of the supported values: activity, risk, structure, ownership");
    }
}

TEST(ScoreEvidence, StoredJsonFormRoundTrips)
{
    const ScoreEvidence item(
        {.label = "Open PRs", .value = "12", .detail = "High PR backlog", .impact = EvidenceImpact::negative});
    // Detail is left out here, and the stored form still has to carry the key, with null as its
    // value.
    const ScoreEvidence plain({.label = "Commits", .value = "No commits found", .impact = EvidenceImpact::negative});
    EXPECT_EQ(item.toJson().dump(),
              R"({"label":"Open PRs","value":"12","detail":"High PR backlog","impact":"negative"})");
    EXPECT_EQ(plain.toJson().dump(),
              R"({"label":"Commits","value":"No commits found","detail":null,"impact":"negative"})");

    const ScoreEvidence read = ScoreEvidence::fromJson(item.toJson());
    EXPECT_EQ(read.label(), "Open PRs");
    EXPECT_EQ(read.detail(), "High PR backlog");
    EXPECT_EQ(read.impact(), EvidenceImpact::negative);

    // An unknown impact and a missing one are both argument errors: reading stored evidence has no
    // fallback, unlike fromKeyOr for dimensions.
    EXPECT_THROW(
        ScoreEvidence::fromJson(ordered_json::parse(R"({"label":"a","value":"b","detail":null,"impact":"bad"})")),
        ArgumentError);
    EXPECT_THROW(ScoreEvidence::fromJson(ordered_json::parse(R"({"label":"a","value":"b","detail":null})")),
                 ArgumentError);
    // The number 1 is not converted to the text "1". A value of the wrong JSON type raises a
    // different error from an impact that cannot be matched.
    EXPECT_THROW(ScoreEvidence::fromJson(ordered_json::parse(R"({"label":"a","value":1,"impact":"neutral"})")),
                 TypeError);
}

TEST(RepositoryHealthSummary, ScoresKeepTheirOrderAndAReplacedDimensionItsPlace)
{
    const QDateTime at = localTime(2024, 3, 15, 10);
    OrderedMap<HealthDimension, DimensionScore> scores;
    // Ownership goes in before structure, the reverse of their order in the key list above, so a
    // map that sorted its keys by that order would fail the check below.
    for (HealthDimension d :
         {HealthDimension::activity, HealthDimension::risk, HealthDimension::ownership, HealthDimension::structure})
        scores.insert(d, DimensionScore({.score = 0.5, .evidence = QList<ScoreEvidence>(), .calculatedAt = at}));
    // Inserting risk again replaces its 0.5 with 0.9 but leaves it second. A map that removed and
    // appended would put it last.
    scores.insert(HealthDimension::risk,
                  DimensionScore({.score = 0.9, .evidence = QList<ScoreEvidence>(), .calculatedAt = at}));
    const RepositoryHealthSummary summary({.scores = scores, .overallScore = 0.6, .calculatedAt = at});
    EXPECT_EQ(summary.scores().keys(),
              (QList<HealthDimension>{HealthDimension::activity, HealthDimension::risk, HealthDimension::ownership,
                                      HealthDimension::structure}));
    EXPECT_EQ(summary.scores().find(HealthDimension::risk)->score(), 0.9);
}

TEST(HealthEvidence, FieldOrderPutsImpactBeforeDetail)
{
    // ScoreEvidence writes detail before impact, and this type writes them the other way round.
    // The dumps are compared as text and ordered_json keeps insertion order, so swapping two
    // fields in toJson() breaks the test even though the data is equal.
    const HealthEvidence item = evidence("Critical risks", -0.6);
    EXPECT_EQ(
        item.toString(),
        "HealthEvidence(label: Critical risks, value: 2, impact: -0.6, detail: Two milestones have critical risks)");
    EXPECT_EQ(item.toJson().dump(),
              R"({"label":"Critical risks","value":"2","impact":-0.6,"detail":"Two milestones have critical risks"})");
    // An explicit nullopt clears the detail, so copyWith has to tell it apart from a field that
    // was not passed: label, value and impact are not named here and keep their values.
    const HealthEvidence noDetail = item.copyWith({.detail = std::nullopt});
    EXPECT_EQ(noDetail.toJson().dump(), R"({"label":"Critical risks","value":"2","impact":-0.6,"detail":null})");
}

TEST(HealthEvidence, DifferentImpactsAreNotEqual)
{
    EXPECT_NE(evidence("Warnings", -0.3), evidence("Warnings", -0.6));
    EXPECT_EQ(evidence("Warnings", -0.3), evidence("Warnings", -0.3));
    // Equal values must hash alike or lookups in a QHash would miss them. Nothing is asked of the
    // hashes of unequal values, which may collide.
    EXPECT_EQ(qHash(evidence("Warnings", -0.3)), qHash(evidence("Warnings", -0.3)));
}

TEST(WorkspaceHealthScore, EvidenceOrderMattersForEquality)
{
    const HealthEvidence a = evidence("Critical risks", -0.6);
    const HealthEvidence b = evidence("Velocity", -0.1);
    EXPECT_EQ(score({a, b}), score({a, b}));
    EXPECT_EQ(qHash(score({a, b})), qHash(score({a, b})));
    // The same two items in reverse order make a different score, so the evidence is compared as a
    // list and not as a set. The next line covers a list that is merely a shorter prefix.
    EXPECT_NE(score({a, b}), score({b, a}));
    EXPECT_NE(score({a, b}), score({a}));
}

TEST(WorkspaceHealthScore, NoDataIsHealthyNowWithNothingFound)
{
    // The clock has to be in place before noData(), which takes no time argument and yet reports
    // this one. The 125 milliseconds show that the fraction of a second survives in both text
    // forms below.
    test::FixedClock clock(localTime(2024, 3, 15, 10, 30, 0, 125));
    const WorkspaceHealthScore none = WorkspaceHealthScore::noData();
    // A workspace without milestones gets the full score of 1.0 and the healthy level, not zero or
    // an error. The score is a double, so it is written as 1.0 and not 1, and the empty evidence
    // is [] and not null.
    EXPECT_EQ(none.toJson().dump(),
              R"({"score":1.0,"level":"healthy","summary":"No milestones to analyze","evidence":[],)"
              R"("calculatedAt":"2024-03-15T10:30:00.125","milestonesAnalyzed":0,"criticalRisks":0,"warningRisks":0,)"
              R"("velocityDeclining":false,"hasCapacityIssues":false})");
    EXPECT_EQ(
        none.toString(),
        "WorkspaceHealthScore(score: 1.0, level: WorkspaceHealthLevel.healthy, summary: No milestones to analyze, "
        "evidence: [], calculatedAt: 2024-03-15 10:30:00.125, milestonesAnalyzed: 0, criticalRisks: 0, "
        "warningRisks: 0, velocityDeclining: false, hasCapacityIssues: false)");
}

TEST(WorkspaceHealthScore, JsonNestsEvidenceObjectsInOrder)
{
    // The object is const, so operator[] cannot add a missing key as it would on a mutable one:
    // each key read below must already be present.
    const ordered_json json = score({evidence("Critical risks", -0.6), evidence("Velocity", -0.1)}).toJson();
    ASSERT_TRUE(json["evidence"].is_array());
    EXPECT_EQ(json["evidence"].dump(),
              R"([{"label":"Critical risks","value":"2","impact":-0.6,"detail":"Two milestones have critical risks"},)"
              R"({"label":"Velocity","value":"2","impact":-0.1,"detail":"Two milestones have critical risks"}])");
    // JSON holds the bare key of the level, while toString() puts the type name in front, so the
    // two forms are not interchangeable when reading stored data.
    EXPECT_EQ(json["level"], "warning");
    EXPECT_EQ(WorkspaceHealthLevel(WorkspaceHealthLevel::critical).toString(), "WorkspaceHealthLevel.critical");
}
