// Every glyph and colour name that a view model hands to QML names one: a glyph of the Icons
// singleton (MaterialIcon draws nothing for a name Icons lacks) and a colour of the theme, a role
// or a "#hex" text (Theme.tone.of reads any other as the text colour). The names are what the view
// models and their text helpers give for inputs that reach every branch: every value of an
// enumeration, a number on each side of every threshold.
#include "app.h"
#include "core/routing/app_shell_view_model.h"
#include "core/theme/theme.h"
#include "features/capacity/presentation/capacity_settings_view_model.h"
#include "features/capacity/presentation/capacity_texts.h"
#include "features/cockpit/presentation/cockpit_texts.h"
#include "features/cockpit/presentation/risks_list_view_model.h"
#include "features/planning/presentation/capacity_providers.h"
#include "features/planning/presentation/detail/detail_fixture.h"
#include "features/planning/presentation/detail/milestone_contributors_card_view_model.h"
#include "features/planning/presentation/detail/milestone_detail_texts.h"
#include "features/planning/presentation/detail/slippage_risk_card.h"
#include "features/planning/presentation/detail/slippage_risk_list_view_model.h"
#include "features/planning/presentation/milestone_contributors_provider.h"
#include "features/planning/presentation/widgets/milestone_capacity_view_model.h"
#include "features/planning/presentation/widgets/milestone_tile_texts.h"
#include "features/repository/presentation/repository_detail_texts.h"
#include "features/workspace/presentation/widgets/health_card_texts.h"
#include "shared/widgets/health_indicator.h"
#include "support/model_changes.h"

#include <gtest/gtest.h>

#include <QQmlComponent>
#include <QQmlEngine>

#include <limits>
#include <memory>

namespace kestrune::test {
namespace {

// What QML resolves the names with: the Icons singleton of the application's QML and a theme.
class NameCheck {
public:
    // Builds the one QML object that glyph() asks. A compile error leaves icons_ null and is
    // reported here with QML's own error text. Construction still finishes, so a test then also
    // fails at each glyph it checks instead of crashing.
    NameCheck()
    {
        // Must come before the component is compiled, as its text imports Kestrune and the engine
        // has to know where that module lies.
        addKestruneImports(engine_);
        QQmlComponent component(&engine_);
        // Icons is looked up by name at run time, as a QML binding would do it. A name the
        // singleton lacks reads as undefined, so typeof gives "undefined" and has() returns false;
        // a property that is an empty string or not a string is turned down as well.
        component.setData("import QtQml\nimport Kestrune\n"
                          "QtObject { function has(name) { const g = Icons[name]; return typeof g === \"string\" "
                          "&& g.length > 0 } }",
                          QUrl());
        // create() hands ownership to the caller and returns null when the text did not compile.
        icons_.reset(component.create());
        if (!icons_)
            ADD_FAILURE() << component.errorString().toStdString();
    }

    // `where` says which view model gave the name; the checks run in loops, so without it a
    // failure would not tell its source.
    void glyph(const QString& name, const std::string& where)
    {
        // Stays an invalid QVariant, which reads as false, when the call does not go through.
        QVariant known;
        // The null test comes first, so invokeMethod is never given a missing object. A QML
        // function without type annotations takes and returns QVariant, so both argument macros
        // must name that type or the method is not found.
        const bool called =
            icons_
            && QMetaObject::invokeMethod(icons_.get(), "has", Q_RETURN_ARG(QVariant, known), Q_ARG(QVariant, name));
        EXPECT_TRUE(called && known.toBool()) << where << ": no glyph \"" << name.toStdString() << "\"";
    }

    void colour(const QString& name, const std::string& where)
    {
        // A colour no role has: what the theme gives for a name it does not know.
        const QColor unknown = QColor::fromRgba(0x00010203);
        // The marker is passed as the fallback, so getting it back means the name was not
        // recognised. It is fully transparent and nearly black, a value that a real role is
        // unlikely to share; a role of exactly this colour would be reported as unknown.
        EXPECT_NE(theme_.tone().of(name, unknown), unknown) << where << ": no colour \"" << name.toStdString() << "\"";
    }

private:
    // Declared before icons_, so it is destroyed after it: the QML object must not outlive the
    // engine that made it.
    QQmlEngine engine_;
    std::unique_ptr<QObject> icons_;
    Theme theme_;
};

// A contributor whose commits and comments are the test's choice. Reviews, approvals and requested
// changes stay at 0, so nothing but those two counts sets one contributor apart from another.
ContributorInfo contributor(const QString& login, qint64 commits, qint64 comments)
{
    return ContributorInfo({
        .login = login,
        .avatarUrl = std::nullopt,
        .commits = commits,
        .comments = comments,
        .reviews = 0,
        .approvals = 0,
        .changesRequested = 0,
        .issueReferenceIds = ReferenceIdSet{"r1"},
        .lastActivity = localTime(2024, 5, 1),
        .firstActivity = localTime(2024, 4, 1),
    });
}

ParseWarning warningOf(ParseWarningSeverity severity)
{
    return ParseWarning({.severity = severity, .message = "Line", .lineNumber = 1, .context = std::nullopt});
}

// GoogleTest makes a new fixture for each test, so each one has an engine and a theme of its own,
// beside the container, the clock and the stored data that DetailTest brings.
class ViewModelNames : public DetailTest {
protected:
    NameCheck names;
};

TEST_F(ViewModelNames, OfTheCockpit)
{
    // Looping over values() means that a severity added later is checked without a change here.
    for (const InsightSeverity severity : InsightSeverity::values()) {
        names.colour(risk_card::colorOf(severity), "risk card colour");
        names.glyph(risk_card::iconOf(severity), "risk card icon");
    }
    for (const SyncStatus status : SyncStatus::values())
        names.colour(cockpit::syncStatusDot(status), "repository tile's sync dot");
}

TEST_F(ViewModelNames, OfTheWorkspaceHealthCard)
{
    for (const WorkspaceHealthLevel level : WorkspaceHealthLevel::values()) {
        const health_card::HealthColors colors = health_card::healthColors(level);
        names.colour(colors.background, "health card background");
        names.colour(colors.foreground, "health card foreground");
        names.glyph(colors.icon, "health card icon");
    }
    // One impact of each sign, and zero between them.
    for (const double impact : {-0.2, 0.0, 0.2}) {
        names.colour(health_card::impactColors(impact).background, "impact background");
        names.colour(health_card::impactColors(impact).text, "impact text");
    }
}

TEST_F(ViewModelNames, OfTheRepositoryScreen)
{
    for (const HealthDimension dimension : HealthDimension::values())
        names.glyph(repository::dimensionIcon(dimension), "health dimension icon");
    for (const int busFactor : {0, 1, 2, 3, 7}) {
        names.colour(repository::busFactorVerdict(busFactor).colour, "bus factor colour");
        names.glyph(repository::busFactorVerdict(busFactor).icon, "bus factor icon");
    }
}

TEST_F(ViewModelNames, OfTheHealthRing)
{
    // This enumeration is listed by hand, so a new level has to be added here or its colour goes
    // unchecked.
    for (const health_indicator::Level level :
         {health_indicator::Level::good, health_indicator::Level::fair, health_indicator::Level::poor})
        names.colour(health_indicator::colorRoleOf(level), "health ring colour");
}

TEST_F(ViewModelNames, OfTheShellAndTheCapacitySettings)
{
    const AppShellViewModel shell(nullptr, nullptr, 0);
    for (const NavigationDestination& destination : shell.destinations()->destinations()) {
        // The plain and the selected icon are separate names, so one can be right while the other
        // is missing.
        names.glyph(destination.icon, "navigation icon");
        names.glyph(destination.selectedIcon, "navigation selected icon");
    }
    for (const WorkstreamType workstream : WorkstreamType::values())
        names.glyph(capacity::workstreamIcon(workstream), "workstream icon");
    const CapacitySettingsViewModel settings(*container, "w1", nullptr);
    for (const QString& icon : settings.tabIcons())
        names.glyph(icon, "capacity tab icon");
}

TEST_F(ViewModelNames, OfTheMilestoneTile)
{
    for (const MilestoneState state : MilestoneState::values())
        names.colour(milestone_tile::ringColor(state), "ring colour");
    MilestoneEntity undated = milestoneOf("m1", "M");
    names.colour(milestone_tile::dateInfo(undated).color, "date colour without a commit date");
    // The due date lies one hour past a whole number of days from now: 0 is an hour ahead, -3 is
    // 71 hours ago and 7 is 169 hours ahead. The extra hour keeps the dates off the exact day
    // boundary.
    for (const qint64 days : {-3, 0, 1, 7, 8}) {
        const MilestoneEntity due =
            milestoneOf("m1", "M", MilestoneState::active, clock.now().addMSecs(days * kDayMs + 3'600'000));
        names.colour(milestone_tile::dateInfo(due).color, "date colour");
    }
    // Creep above and at 30 %, and a reduction, against a baseline of 100 points; an unknown palette.
    QStringList palettes{QString()};
    // Against the baseline of 100, 131 points are a creep of 31 %, 130 one of exactly 30 %, and 75
    // a reduction of 25 %.
    for (const qint64 points : {131, 130, 75}) {
        const MilestoneEntity m =
            milestoneOf("m1", "M", MilestoneState::active, {}, {mustIssue(points)})
                .copyWith({.initialMustPoints = 100, .baselineCapturedAt = localTime(2024, 4, 1)});
        // Both badges are asked of each milestone, also the one that does not apply to it, so the
        // palette given in that case is checked too.
        palettes << milestone_tile::creepBadge(m).palette << milestone_tile::reductionBadge(m).palette;
    }
    for (const QString& palette : palettes) {
        names.colour(milestone_tile::badgeForeground(palette), "scope badge text");
        names.colour(milestone_tile::badgeBackground(palette), "scope badge fill");
    }
}

TEST_F(ViewModelNames, OfTheCapacityIndicator)
{
    // Complete, on track, tight and over capacity at 2 points per FTE-day.
    const struct {
        // Points in total and points completed. The first case has nothing left to do (10 of 10);
        // the others have all their points open: 7, 12 and 18.
        qint64 total, completed;
        double fte;
    } cases[] = {{10, 10, 1.0}, {7, 0, 2.0}, {12, 0, 1.6}, {18, 0, 2.0}};
    for (const auto& c : cases) {
        // An override is fixed when its container is made, so each case needs a new one. The
        // indicator below refers to this container; being local to the loop body, it is gone
        // before the next case replaces the container.
        container = makeContainer({capacitySummaryProvider.overrideWithValue(CapacitySummary({
            .activeMemberCount = 2,
            .totalFte = c.fte,
            .pointsPerFteDay = 2.0,
            .completedSnapshotCount = 3,
        }))});
        const MilestoneCapacityViewModel indicator(*container, CapacityInputs{c.total, c.completed, 5, false, false});
        names.colour(indicator.statusColor(), "capacity status colour");
        names.glyph(indicator.statusIcon(), "capacity status icon");
        names.colour(indicator.remainingColor(), "capacity remaining colour");
    }
}

TEST_F(ViewModelNames, OfTheMilestoneDetail)
{
    // No date at all, a past one, today, and the two sides of the limit between 7 and 8 days.
    for (const std::optional<qint64> days :
         {std::optional<qint64>(), std::optional<qint64>(-3), std::optional<qint64>(0), std::optional<qint64>(7),
          std::optional<qint64>(8)})
        names.colour(milestone_detail::dayCount(days).color, "date row colour");
    for (const qint64 delay : {1, 8, 15})
        names.colour(milestone_detail::predictedRow(clock.now(), delay).color, "predicted row colour");
    // Palettes are gathered from the state chips and the scope chips first, then checked together,
    // so text and fill are tested for each one met. Repeats do no harm.
    QStringList palettes{QString()};
    for (const MilestoneState state : MilestoneState::values()) {
        names.glyph(milestone_detail::stateChip(state).icon, "state chip icon");
        palettes << milestone_detail::stateChip(state).palette;
    }
    for (const qint64 points : {131, 130, 75}) {
        const MilestoneEntity m =
            milestoneOf("m1", "M", MilestoneState::active, {}, {mustIssue(points)})
                .copyWith({.initialMustPoints = 100, .baselineCapturedAt = localTime(2024, 4, 1)});
        for (const milestone_detail::Chip& chip :
             {milestone_detail::scopeCreepChip(m), milestone_detail::scopeReductionChip(m)}) {
            // Unlike the tile's badges above, a chip that is not shown is left out: its icon is
            // not drawn, so it need not name a glyph.
            if (!chip.shown)
                continue;
            names.glyph(chip.icon, "scope chip icon");
            palettes << chip.palette;
        }
    }
    for (const QString& palette : palettes) {
        names.colour(milestone_detail::chipForeground(palette), "chip text");
        names.colour(milestone_detail::chipBackground(palette), "chip fill");
    }

    // The page's own lists: both date rows, and a parse warning of every severity.
    storePlanningRepository("p1", "w1", "acme", "plan", "acme/plan");
    QList<ParseWarning> warnings;
    for (const ParseWarningSeverity severity : ParseWarningSeverity::values())
        warnings << warningOf(severity);
    // The two dates, 3 and 9 days from now, give the page both of its date rows; the warnings hold
    // one of each severity.
    storeMilestoneWith("m1", MilestoneState::active, clock.now().addSecs(3 * 86'400), {}, {}, warnings,
                       clock.now().addSecs(9 * 86'400));
    auto page = open("m1");
    // The row count is asserted first, since the loop below would pass without checking anything
    // if the list were empty.
    ASSERT_EQ(test::rowMaps(*page->dateRows()).size(), 2);
    for (const QVariant& row : test::rowMaps(*page->dateRows())) {
        // A row without this key reads as an empty name, which fails the glyph check instead of
        // slipping through.
        names.glyph(row.toMap()["icon"].toString(), "date row icon");
        names.colour(row.toMap()["color"].toString(), "date row colour");
    }
    // Equal sizes show that no severity was dropped on the way from storage to the page.
    ASSERT_EQ(test::rowMaps(*page->warnings()).size(), warnings.size());
    for (const QVariant& row : test::rowMaps(*page->warnings())) {
        names.glyph(row.toMap()["icon"].toString(), "parse warning icon");
        names.colour(row.toMap()["color"].toString(), "parse warning colour");
    }
}

TEST_F(ViewModelNames, OfTheSlippageRisks)
{
    for (const SlippageRiskSeverity severity : SlippageRiskSeverity::values()) {
        const risk_card::Style style = risk_card::styleOf(severity);
        names.colour(style.background, "risk background");
        names.colour(style.foreground, "risk foreground");
        names.colour(style.chipColor, "risk chip");
        names.colour(style.chipTextColor, "risk chip text");
    }
    for (const SlippageRiskType type : SlippageRiskType::values())
        names.glyph(risk_card::iconOf(type), "risk icon");
    for (const RiskRecommendationType type : RiskRecommendationType::values())
        names.glyph(risk_card::iconOf(type), "recommendation icon");
    // The list's heading with an error among the risks, and with warnings only.
    for (const SlippageRiskSeverity worst : {SlippageRiskSeverity::error, SlippageRiskSeverity::warning}) {
        SlippageRiskListViewModel list;
        // With a single risk in the list, its severity is also the worst one, which decides the
        // heading.
        list.setRisks({riskOf(worst, "Late")}, 0);
        names.glyph(list.headingIcon(), "risk list heading icon");
        names.colour(list.headingColor(), "risk list heading colour");
    }
}

TEST_F(ViewModelNames, OfTheContributorsCard)
{
    for (const ContributorRole role : ContributorRole::values()) {
        names.glyph(contributors_card::roleOf(role).icon, "role icon");
        names.colour(contributors_card::roleOf(role).color, "role colour");
    }
    // 0.5 and 0.49, and 0.2 and 0.19, stand on either side of a limit. -1.0 and NaN are not real
    // shares; NaN compares false with every number, so it ends in whatever branch is left over.
    for (const double ratio : {1.0, 0.5, 0.49, 0.2, 0.19, 0.0, -1.0, std::numeric_limits<double>::quiet_NaN()})
        names.colour(contributors_card::ratioColor(ratio), "code share colour");
    // Without a shadow contributor and with one.
    for (const QList<ContributorInfo>& contributors :
         {QList<ContributorInfo>{contributor("ana", 3, 0)}, QList<ContributorInfo>{contributor("obi", 0, 3)}}) {
        // The list is captured by copy because the container belongs to the fixture and outlives
        // this loop and its temporary lists.
        container = makeContainer({milestoneContributorsProvider.overrideWith(
            [contributors](Ref, QString) -> QCoro::Task<QList<ContributorInfo>> { co_return contributors; })});
        MilestoneContributorsCardViewModel card(*container, "m1");
        // The contributors arrive through a coroutine, so the event loop has to run until the card
        // shows its content. Asserting stops the test here if they never come, before names are
        // read from a card that has not loaded.
        ASSERT_TRUE(waitUntil([&] { return card.form() == MilestoneContributorsCardViewModel::Form::Content; }));
        names.glyph(card.shadowIcon(), "shadow chip icon");
        names.colour(card.shadowColor(), "shadow chip colour");
    }
}

}  // namespace
}  // namespace kestrune::test
