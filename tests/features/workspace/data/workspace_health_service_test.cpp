// The workspace health score: which milestones and risks count, the exact score at the level
// boundaries, the evidence items and the summaries.
#include "features/workspace/data/workspace_health_service.h"

#include "support/fixed_clock.h"
#include "support/milestone_builders.h"
#include "support/velocity_builders.h"

#include <gtest/gtest.h>

using namespace kestrune;
using kestrune::test::FixedClock;
using kestrune::test::localTime;

namespace {

int nextId = 0;

SlippageRiskEntity risk(SlippageRiskSeverity severity, SlippageRiskType type = SlippageRiskType::pastDue)
{
    return test::slippageRiskWith({
        .id = QStringLiteral("risk-%1").arg(++nextId),
        .milestoneId = QStringLiteral("m"),
        .riskType = type,
        .severity = severity,
        .title = QStringLiteral("A risk"),
        .explanation = QStringLiteral("Why"),
    });
}

QList<SlippageRiskEntity> risks(int critical, int warnings = 0, int info = 0)
{
    QList<SlippageRiskEntity> list;
    for (int i = 0; i < critical; ++i)
        list.append(risk(SlippageRiskSeverity::error));
    for (int i = 0; i < warnings; ++i)
        list.append(risk(SlippageRiskSeverity::warning));
    for (int i = 0; i < info; ++i)
        list.append(risk(SlippageRiskSeverity::info));
    return list;
}

MilestoneEntity milestone(MilestoneState state, QList<SlippageRiskEntity> slippageRisks = {})
{
    return test::milestoneWith({
        .id = QStringLiteral("m-%1").arg(++nextId),
        .planningRepoId = QStringLiteral("repo"),
        .issueNumber = 1,
        .state = state,
        .slippageRisks = std::move(slippageRisks),
    });
}

QList<MilestoneEntity> active(int count)
{
    QList<MilestoneEntity> list;
    for (int i = 0; i < count; ++i)
        list.append(milestone(MilestoneState::active));
    return list;
}

// Iterations with these velocities, given newest first so the service must order them by date.
QList<VelocitySnapshotEntity> velocities(std::initializer_list<double> oldestFirst)
{
    QList<VelocitySnapshotEntity> list;
    int week = 0;
    for (double velocity : oldestFirst) {
        const QDateTime start = localTime(2024, 1, 1).addDays(14 * week++);
        list.prepend(test::velocitySnapshotWith({
            .id = QStringLiteral("v-%1").arg(week),
            .planningRepoId = QStringLiteral("repo"),
            .iterationId = QStringLiteral("it-%1").arg(week),
            .iterationName = QStringLiteral("Sprint %1").arg(week),
            .startDate = start,
            .endDate = start.addDays(14),
            .completedPoints = 8,
            .velocity = velocity,
        }));
    }
    return list;
}

const QList<VelocitySnapshotEntity> kDeclining = velocities({3.0, 2.0, 1.0});

HealthEvidence criticalItem(const char* value, double impact, const char* detail)
{
    return HealthEvidence(
        {.label = "Critical risks", .value = value, .impact = impact, .detail = QString::fromUtf8(detail)});
}
HealthEvidence warningItem(const char* value, double impact, const char* detail)
{
    return HealthEvidence(
        {.label = "Warning risks", .value = value, .impact = impact, .detail = QString::fromUtf8(detail)});
}
const HealthEvidence kVelocityItem({.label = "Velocity trend",
                                    .value = "Declining",
                                    .impact = -0.1,
                                    .detail = QStringLiteral("Velocity has declined over the last 3 iterations")});
const HealthEvidence kCapacityItem({.label = "Capacity",
                                    .value = "Exceeded",
                                    .impact = -0.15,
                                    .detail = QStringLiteral("One or more milestones exceed team capacity")});

class WorkspaceHealth : public ::testing::Test {
protected:
    FixedClock clock{localTime(2024, 3, 31, 2, 30)};
    WorkspaceHealthService service;
};

TEST_F(WorkspaceHealth, WithoutActiveMilestonesItIsTheNoDataScoreWhateverTheVelocity)
{
    const QList<MilestoneEntity> completedOnly = {milestone(MilestoneState::completed, risks(3, 2)),
                                                  milestone(MilestoneState::completed)};
    for (const QList<MilestoneEntity>& milestones : {QList<MilestoneEntity>(), completedOnly}) {
        SCOPED_TRACE(milestones.size());
        const WorkspaceHealthScore health = service.calculateHealth(milestones, kDeclining);
        EXPECT_EQ(health, WorkspaceHealthScore::noData());
        EXPECT_EQ(health.summary(), "No milestones to analyze");
        EXPECT_EQ(health.calculatedAt(), clock.now());
    }
}

TEST_F(WorkspaceHealth, ScoresLevelsSummariesAndEvidence)
{
    struct Case {
        const char* what;
        QList<MilestoneEntity> milestones;
        QList<VelocitySnapshotEntity> velocity;
        double score;
        WorkspaceHealthLevel level;
        const char* summary;
        QList<HealthEvidence> evidence;
        int critical;
        int warnings;
        bool declining;
        bool capacity;
    };
    const QList<MilestoneEntity> twoOfThreeActive = {milestone(MilestoneState::active),
                                                     milestone(MilestoneState::completed, risks(2, 2)),
                                                     milestone(MilestoneState::atRisk)};
    const Case cases[] = {
        {"three quiet milestones",
         active(3),
         velocities({1.0, 2.0, 3.0}),
         1.0,
         WorkspaceHealthLevel::healthy,
         "All 3 milestones on track",
         {},
         0,
         0,
         false,
         false},
        {"one quiet milestone",
         active(1),
         {},
         1.0,
         WorkspaceHealthLevel::healthy,
         "All 1 milestone on track",
         {},
         0,
         0,
         false,
         false},
        {"risks of completed milestones do not count",
         twoOfThreeActive,
         {},
         1.0,
         WorkspaceHealthLevel::healthy,
         "All 2 milestones on track",
         {},
         0,
         0,
         false,
         false},
        {"one critical risk",
         {milestone(MilestoneState::active, risks(1))},
         {},
         0.7,
         WorkspaceHealthLevel::warning,
         "1 issue need monitoring",
         {criticalItem("1", -0.3, "1 critical risk detected")},
         1,
         0,
         false,
         false},
        {"two critical risks",
         {milestone(MilestoneState::active, risks(1)), milestone(MilestoneState::atRisk, risks(1))},
         {},
         0.4,
         WorkspaceHealthLevel::warning,
         "2 issues need monitoring",
         {criticalItem("2", -0.6, "2 critical risks detected")},
         2,
         0,
         false,
         false},
        {"two critical risks and one warning",
         {milestone(MilestoneState::active, risks(2, 1))},
         {},
         0.25,
         WorkspaceHealthLevel::critical,
         "2 critical issues requiring immediate attention",
         {criticalItem("2", -0.6, "2 critical risks detected"), warningItem("1", -0.15, "1 warning detected")},
         2,
         1,
         false,
         false},
        {"two warnings",
         {milestone(MilestoneState::active, risks(0, 2))},
         {},
         0.7,
         WorkspaceHealthLevel::warning,
         "2 issues need monitoring",
         {warningItem("2", -0.3, "2 warnings detected")},
         0,
         2,
         false,
         false},
        {"four warnings",
         {milestone(MilestoneState::active, risks(0, 4))},
         {},
         0.4,
         WorkspaceHealthLevel::warning,
         "4 issues need monitoring",
         {warningItem("4", -0.6, "4 warnings detected")},
         0,
         4,
         false,
         false},
        {"five warnings",
         {milestone(MilestoneState::active, risks(0, 5))},
         {},
         0.25,
         WorkspaceHealthLevel::critical,
         "5 issues requiring attention",
         {warningItem("5", -0.75, "5 warnings detected")},
         0,
         5,
         false,
         false},
        {"an exceeded capacity",
         {milestone(MilestoneState::active, {risk(SlippageRiskSeverity::error, SlippageRiskType::capacityExceeded)})},
         {},
         0.55,
         WorkspaceHealthLevel::warning,
         "1 issue need monitoring",
         {criticalItem("1", -0.3, "1 critical risk detected"), kCapacityItem},
         1,
         0,
         false,
         true},
        {"a capacity warning is only a warning",
         {milestone(MilestoneState::active, {risk(SlippageRiskSeverity::warning, SlippageRiskType::capacityExceeded)})},
         {},
         0.85,
         WorkspaceHealthLevel::healthy,
         "All 1 milestone on track",
         {warningItem("1", -0.15, "1 warning detected")},
         0,
         1,
         false,
         false},
        {"four critical risks clamp to zero",
         {milestone(MilestoneState::active, risks(4))},
         {},
         0.0,
         WorkspaceHealthLevel::critical,
         "4 critical issues requiring immediate attention",
         {criticalItem("4", -1.2, "4 critical risks detected")},
         4,
         0,
         false,
         false},
        {"declining velocity",
         active(2),
         kDeclining,
         0.9,
         WorkspaceHealthLevel::healthy,
         "All 2 milestones on track",
         {kVelocityItem},
         0,
         0,
         true,
         false},
        {"one warning on two milestones",
         {milestone(MilestoneState::active, risks(0, 1)), milestone(MilestoneState::active)},
         {},
         0.85,
         WorkspaceHealthLevel::healthy,
         "All 2 milestones on track",
         {warningItem("1", -0.15, "1 warning detected")},
         0,
         1,
         false,
         false},
        {"info risks change nothing",
         {milestone(MilestoneState::active, risks(0, 0, 3))},
         {},
         1.0,
         WorkspaceHealthLevel::healthy,
         "All 1 milestone on track",
         {},
         0,
         0,
         false,
         false},
        {"declining velocity and a warning",
         {milestone(MilestoneState::active, risks(0, 1))},
         kDeclining,
         0.75,
         WorkspaceHealthLevel::healthy,
         "All 1 milestone on track",
         {warningItem("1", -0.15, "1 warning detected"), kVelocityItem},
         0,
         1,
         true,
         false},
        {"everything at once",
         {milestone(MilestoneState::active, {risk(SlippageRiskSeverity::error, SlippageRiskType::capacityExceeded)}),
          milestone(MilestoneState::atRisk, risks(0, 1, 1))},
         kDeclining,
         0.3,
         WorkspaceHealthLevel::critical,
         "1 critical issue requiring immediate attention",
         {criticalItem("1", -0.3, "1 critical risk detected"), warningItem("1", -0.15, "1 warning detected"),
          kVelocityItem, kCapacityItem},
         1,
         1,
         true,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const WorkspaceHealthScore health = service.calculateHealth(c.milestones, c.velocity);
        EXPECT_NEAR(health.score(), c.score, 1e-12);
        EXPECT_EQ(health.level(), c.level) << health.score();
        EXPECT_EQ(health.summary(), QString::fromUtf8(c.summary));
        EXPECT_EQ(health.evidence(), c.evidence);
        EXPECT_EQ(health.criticalRisks(), c.critical);
        EXPECT_EQ(health.warningRisks(), c.warnings);
        EXPECT_EQ(health.velocityDeclining(), c.declining);
        EXPECT_EQ(health.hasCapacityIssues(), c.capacity);
        qsizetype activeCount = 0;
        for (const MilestoneEntity& m : c.milestones)
            activeCount += m.state() != MilestoneState::completed ? 1 : 0;
        EXPECT_EQ(health.milestonesAnalyzed(), activeCount);
        EXPECT_EQ(health.calculatedAt(), clock.now());
    }
}

TEST_F(WorkspaceHealth, TheBoundaryScoresComeOutExactlyAndStayWarning)
{
    // Taking c × 0.3 and w × 0.15 off in one subtraction each is what lands on 0.4 and 0.7
    // exactly; subtracting the steps one by one would fall just below.
    struct Case {
        const char* what;
        int critical;
        int warnings;
        double score;
    };
    const Case cases[] = {
        {"two critical", 2, 0, 0.4},
        {"one critical", 1, 0, 0.7},
        {"two warnings", 0, 2, 0.7},
        {"four warnings", 0, 4, 0.4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const WorkspaceHealthScore health =
            service.calculateHealth({milestone(MilestoneState::active, risks(c.critical, c.warnings))}, {});
        EXPECT_EQ(health.score(), c.score);
        EXPECT_EQ(health.level(), WorkspaceHealthLevel::warning);
    }
}

TEST_F(WorkspaceHealth, TheCriticalItemKeepsItsFullImpactWhenTheScoreClamps)
{
    const WorkspaceHealthScore health =
        service.calculateHealth({milestone(MilestoneState::active, risks(4, 3))}, kDeclining);
    EXPECT_EQ(health.score(), 0.0);
    ASSERT_EQ(health.evidence().size(), 3);
    EXPECT_NEAR(health.evidence()[0].impact(), -1.2, 1e-12);
    EXPECT_NEAR(health.evidence()[1].impact(), -0.45, 1e-12);
}

TEST_F(WorkspaceHealth, TheProviderGivesOneServiceForTheContainersLifetime)
{
    ProviderContainer container;
    const std::shared_ptr<WorkspaceHealthService> first = container.read(workspaceHealthServiceProvider);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(container.read(workspaceHealthServiceProvider), first);
    EXPECT_EQ(first->calculateHealth({}, {}), WorkspaceHealthScore::noData());
}

}  // namespace
