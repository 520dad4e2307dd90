// Records read from their database rows and written back as companions: instants, names of
// enumerations with and without a fallback, a severity stored by number, renamed columns, JSON text
// columns and the fields that have no column.
#include "features/rows/entity_rows.g.h"

#include "platform/records/errors.h"
#include "support/fixed_clock.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace kestrune;
using kestrune::test::localTime;

namespace {

IssueReference referenceRow(QString section, std::optional<QString> state)
{
    return IssueReference{
        .id = "ref-1",
        .milestoneId = "m1",
        .section = std::move(section),
        .repoOwner = "acme",
        .repoName = "api",
        .issueNumber = 12,
        .state = std::move(state),
        .title = QString("Login"),
        .storyPoints = 3,
        .isBlocked = true,
    };
}

Insight insightRow(QString type, qint64 severity)
{
    return Insight{
        .id = "i1",
        .workspaceId = "w1",
        .type = std::move(type),
        .severity = severity,
        .title = "Title",
        .explanation = "Why",
        .evidence = QString(R"([{"label":"l","value":"v"}])"),
        .isDismissed = true,
        .createdAt = 1'700'000'000'000,
    };
}

quint64 everyColumn(const TableInfo& table)
{
    return (quint64(1) << table.columns().size()) - 1;
}

// What the message of the error a call fails with says, or "" when it does not fail.
std::string failureOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const std::exception& error) {
        return error.what();
    }
    return {};
}

}  // namespace

// Stored names become values; a name no value has gives the declared fallback, and a null state
// stays absent rather than taking it.
TEST(RowMapping, EnumerationNamesWithFallbacks)
{
    const struct {
        const char* section;
        std::optional<QString> state;
        IssueReferenceSection wantSection;
        std::optional<IssueState> wantState;
    } cases[] = {
        {"stretch", QString("closed"), IssueReferenceSection::stretch, IssueState::closed},
        {"must", QString("open"), IssueReferenceSection::must, IssueState::open},
        {"Stretch", QString("merged"), IssueReferenceSection::must, IssueState::open},
        {"", std::nullopt, IssueReferenceSection::must, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.section);
        const IssueReferenceEntity reference = toIssueReferenceEntity(referenceRow(c.section, c.state));
        EXPECT_EQ(reference.section(), c.wantSection);
        EXPECT_EQ(reference.state(), c.wantState);
        EXPECT_EQ(reference.title(), std::optional<QString>("Login"));
        EXPECT_EQ(reference.storyPoints(), std::optional<qint64>(3));
        EXPECT_TRUE(reference.isBlocked());
    }
}

// Without a fallback an unknown stored name fails, and so does a severity number that names no
// value, even one that would wrap into a known number as an int.
TEST(RowMapping, UnknownStoredValuesWithoutFallbackFail)
{
    const struct {
        const char* title;
        std::function<void()> read;
        std::string failure;
    } cases[] = {
        {"known severity", [] { toInsightEntity(insightRow("risk", 3), {}); }, ""},
        {"severity beyond int", [] { toInsightEntity(insightRow("risk", (qint64(1) << 32) + 3), {}); },
         "4294967299 is not a supported insight severity"},
        {"unknown severity", [] { toInsightEntity(insightRow("risk", 5), {}); },
         "`5` is not one of the supported values: 4, 3, 2, 1"},
        {"unknown type", [] { toInsightEntity(insightRow("Hero", 1), {}); },
         "`Hero` is not one of the supported values: hero, risk, info"},
        {"unknown sync status", [] { toRepositoryEntity(Repository{.id = "r1", .syncStatus = "done"}); },
         "`done` is not one of the supported values: pending, syncing, synced, error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(failureOf(c.read), c.failure);
    }
    const InsightEntity insight = toInsightEntity(insightRow("hero", 3), {});
    EXPECT_EQ(insight.type(), InsightType::hero);
    EXPECT_EQ(insight.severity(), InsightSeverity::high);
    // The stored evidence text is not read back.
    EXPECT_TRUE(insight.evidence().isEmpty());
    EXPECT_EQ(insight.actionUrl(), std::nullopt);
    EXPECT_EQ(insight.createdAt(), QDateTime::fromMSecsSinceEpoch(1'700'000'000'000));
}

// Instants are milliseconds since the epoch, read as local time; a null one stays absent. The
// milestone's start date sits in a column of another name, its warnings in a JSON text column,
// and its references come from the caller.
TEST(RowMapping, InstantsRenamedAndJsonColumns)
{
    const QDateTime commit = localTime(2024, 3, 15, 10, 0, 0, 250);
    const Milestone row{
        .id = "m1",
        .planningRepoId = "p1",
        .issueNumber = 7,
        .title = "Beta",
        .estimatedStartDate = localTime(2024, 3, 1).toMSecsSinceEpoch(),
        .commitDate = commit.toMSecsSinceEpoch(),
        .state = "atRisk",
        .parseWarnings = QString(R"([{"severity":"warning","message":"No owner","lineNumber":3,"context":null}])"),
        .initialMustCount = 2,
    };
    const QList<IssueReferenceEntity> references{toIssueReferenceEntity(referenceRow("must", std::nullopt))};

    const MilestoneEntity milestone = toMilestoneEntity(row, references, {});

    EXPECT_EQ(milestone.manualStartDate(), std::optional<QDateTime>(localTime(2024, 3, 1)));
    ASSERT_TRUE(milestone.commitDate());
    EXPECT_EQ(*milestone.commitDate(), commit);
    EXPECT_EQ(milestone.commitDate()->timeSpec(), Qt::LocalTime);
    EXPECT_EQ(milestone.targetDate(), std::nullopt);
    EXPECT_EQ(milestone.baselineCapturedAt(), std::nullopt);
    EXPECT_EQ(milestone.state(), MilestoneState::atRisk);
    ASSERT_EQ(milestone.parseWarnings().size(), 1);
    EXPECT_EQ(milestone.parseWarnings().front().message(), "No owner");
    EXPECT_EQ(milestone.parseWarnings().front().lineNumber(), std::optional<qint64>(3));
    EXPECT_EQ(milestone.issueReferences(), references);
    EXPECT_TRUE(milestone.slippageRisks().isEmpty());
    EXPECT_EQ(milestone.initialMustCount(), 2);

    // Text that is not a list of warnings reads as none.
    EXPECT_TRUE(toMilestoneEntity(Milestone{.state = "active", .parseWarnings = QString("{")}, {}, {})
                    .parseWarnings()
                    .isEmpty());
}

// A record written whole gives every column a value (a null one included) and reads back as itself.
TEST(RowMapping, CompanionsWriteEveryColumnAndReadBack)
{
    const SlippageRiskEntity risk({
        .id = "risk-1",
        .milestoneId = "m1",
        .riskType = SlippageRiskType::velocityDecline,
        .severity = SlippageRiskSeverity::error,
        .title = "Velocity fell",
        .explanation = "Three iterations",
        .evidence = QList<Evidence>{Evidence({.label = "Last", .value = "4", .details = "points"})},
        .detectedAt = localTime(2024, 3, 4, 9, 30, 0, 125),
    });
    const SlippageRisksCompanion riskColumns = toSlippageRisksCompanion(risk);
    EXPECT_EQ(riskColumns.presentColumns(), everyColumn(SlippageRisksTable::tableInfo()));
    EXPECT_EQ(riskColumns.riskType.value(), "velocityDecline");
    EXPECT_EQ(riskColumns.detectedAt.value(), risk.detectedAt().toMSecsSinceEpoch());

    SlippageRisk riskRow;
    riskRow.id = riskColumns.id.value();
    riskRow.milestoneId = riskColumns.milestoneId.value();
    riskRow.riskType = riskColumns.riskType.value();
    riskRow.severity = riskColumns.severity.value();
    riskRow.title = riskColumns.title.value();
    riskRow.explanation = riskColumns.explanation.value();
    riskRow.evidence = riskColumns.evidence.value();
    riskRow.detectedAt = riskColumns.detectedAt.value();
    EXPECT_EQ(toSlippageRiskEntity(riskRow), risk);

    const IssueReferenceEntity unresolved = toIssueReferenceEntity(referenceRow("stretch", std::nullopt));
    const IssueReferencesCompanion referenceColumns = toIssueReferencesCompanion(unresolved);
    EXPECT_TRUE(referenceColumns.state.present());
    EXPECT_EQ(referenceColumns.state.value(), std::nullopt);
    EXPECT_EQ(referenceColumns.presentColumns(), everyColumn(IssueReferencesTable::tableInfo()));
    EXPECT_EQ(referenceColumns.section.value(), "stretch");
}
