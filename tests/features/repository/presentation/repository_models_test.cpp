// The repository screen's view models fed with records: the title states, the overall and
// dimension cards, the activity card's strip and the ownership card's split; and the painted
// strip and bar probed pixel by pixel.
#include "features/repository/presentation/activity_heatmap_item.h"
#include "features/repository/presentation/activity_timeline_model.h"
#include "features/repository/presentation/contributor_chart_model.h"
#include "features/repository/presentation/repository_detail_view_model.h"
#include "features/repository/presentation/stacked_bar_item.h"

#include "support/fixed_clock.h"
#include "support/model_changes.h"
#include "support/workspace_builders.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace kestrune;
using kestrune::test::column;
using kestrune::test::localTime;

namespace {

using RepoValue = AsyncValue<std::optional<RepositoryEntity>>;
using HealthValue = AsyncValue<std::optional<RepositoryHealthSummary>>;

// The view models get the current time as an argument of show(), so this fixed noon decides the
// ages and dates the tests expect. The tests hand show() loading, data and error values in turn,
// mostly on one model, and check the texts and rows after each step; the helpers below build the
// records for that.
const QDateTime now = localTime(2026, 3, 20, 12);

// Repository acme/web, whose name is the title.
RepositoryEntity repository(std::optional<QDateTime> lastParsedAt)
{
    // name and fullName differ, so a title taken from the wrong one would read "acme/web" and
    // fail.
    return test::repositoryWith({
        .name = "web",
        .fullName = "acme/web",
        .url = "https://github.com/acme/web",
        .lastParsedAt = std::move(lastParsedAt),
    });
}

DimensionScore score(double value, QList<ScoreEvidence> evidence = {})
{
    return DimensionScore({.score = value, .evidence = std::move(evidence), .calculatedAt = now});
}

// The overall score is passed in and not worked out from the dimension scores, so a test can
// choose it freely. Only activity carries evidence.
RepositoryHealthSummary summary(double overall, bool withStructure)
{
    OrderedMap<HealthDimension, DimensionScore> scores;
    // One piece of evidence has no detail and the other has one, to cover both forms of the detail
    // text.
    scores.insert(
        HealthDimension::activity,
        score(0.9,
              {ScoreEvidence(
                   {.label = "Commits", .value = "12", .detail = std::nullopt, .impact = EvidenceImpact::positive}),
               ScoreEvidence({.label = "Last commit",
                              .value = "2d",
                              .detail = QString("recent"),
                              .impact = EvidenceImpact::neutral})}));
    scores.insert(HealthDimension::risk, score(0.5));
    // A dimension without a score is absent from the map, not present with 0; its card then has to
    // report that it has no score.
    if (withStructure)
        scores.insert(HealthDimension::structure, score(0.6));
    scores.insert(HealthDimension::ownership, score(0.3));
    return RepositoryHealthSummary({.scores = scores, .overallScore = overall, .calculatedAt = now.addSecs(-3 * 3600)});
}

TEST(RepositoryDetail, TitleStates)
{
    // One view model goes through all the states, so each show() also has to replace what the one
    // before left behind. Health stays loading throughout and must not hold back the title.
    RepositoryDetailViewModel vm;
    vm.show(RepoValue::loading(), HealthValue::loading(), now);
    EXPECT_EQ(vm.title(), "Loading...");
    EXPECT_FALSE(vm.canOpenOnGitHub());
    vm.show(RepoValue::error(std::make_exception_ptr(std::runtime_error("disk gone"))), HealthValue::loading(), now);
    EXPECT_EQ(vm.title(), "Error");
    EXPECT_EQ(vm.state(), RepositoryDetailViewModel::State::Error);
    EXPECT_TRUE(vm.errorText().startsWith("Error: ")) << vm.errorText().toStdString();
    EXPECT_FALSE(vm.canOpenOnGitHub());
    // Loaded, but with no such repository: a state of its own, apart from both loading and error.
    vm.show(RepoValue::data(std::nullopt), HealthValue::loading(), now);
    EXPECT_EQ(vm.title(), "Repository");
    EXPECT_EQ(vm.state(), RepositoryDetailViewModel::State::NotFound);
    // 30 hours before noon on 20 March is 06:00 on the 19th, hence "yesterday".
    vm.show(RepoValue::data(repository(now.addSecs(-30 * 3600))), HealthValue::loading(), now);
    EXPECT_EQ(vm.title(), "web");
    EXPECT_TRUE(vm.canOpenOnGitHub());
    EXPECT_EQ(vm.syncedText(), "Synced yesterday");
    EXPECT_EQ(vm.syncStatusText(), "Synced");
    // Ten days back is 10 March, old enough to be shown as a date instead of an age.
    vm.show(RepoValue::data(repository(now.addSecs(-10 * 86400))), HealthValue::loading(), now);
    EXPECT_EQ(vm.syncedText(), "Synced 3/10/2026");
    // A repository that was never parsed has no sync text at all; the date of the previous step
    // must not linger.
    vm.show(RepoValue::data(repository(std::nullopt)), HealthValue::loading(), now);
    EXPECT_EQ(vm.syncedText(), "");
}

TEST(RepositoryDetail, HealthCards)
{
    RepositoryDetailViewModel vm;
    HealthDimensionListModel& dims = *vm.dimensions();
    // Both recorders are attached before the first show(), so they see every row change of the
    // test. This relies on the four cards and their evidence lists existing from the start.
    test::ModelChanges changes(dims);
    test::ModelChanges evidenceChanges(*dims.evidence(0));
    vm.show(RepoValue::data(repository(std::nullopt)), HealthValue::loading(), now);
    EXPECT_EQ(vm.healthState(), RepositoryDetailViewModel::HealthState::Loading);
    EXPECT_EQ(column(dims, HealthDimensionListModel::LoadingRole), (QStringList{"true", "true", "true", "true"}));

    // Never scored, or scores that failed to load: no data, four pending cards.
    for (const HealthValue& none :
         {HealthValue::data(std::nullopt), HealthValue::error(std::make_exception_ptr(std::runtime_error("x")))}) {
        vm.show(RepoValue::data(repository(std::nullopt)), none, now);
        EXPECT_EQ(vm.healthState(), RepositoryDetailViewModel::HealthState::None);
        // No longer loading but without a score is what tells a pending card from one whose data
        // is still on its way.
        EXPECT_EQ(column(dims, HealthDimensionListModel::LoadingRole),
                  (QStringList{"false", "false", "false", "false"}));
        EXPECT_EQ(column(dims, HealthDimensionListModel::HasScoreRole),
                  (QStringList{"false", "false", "false", "false"}));
    }

    vm.show(RepoValue::data(repository(std::nullopt)), HealthValue::data(summary(0.7, false)), now);
    EXPECT_EQ(vm.healthState(), RepositoryDetailViewModel::HealthState::Data);
    EXPECT_EQ(vm.levelMessage(), "This repository is in good health with active development and low risk.");
    EXPECT_EQ(vm.lastCalculatedText(), "Last calculated: 3h ago");
    EXPECT_EQ(column(dims, HealthDimensionListModel::NameRole),
              (QStringList{"Activity Health", "Risk Exposure", "Structural Clarity", "Ownership Confidence"}));
    // The third card is the structure one, left out by summary(0.7, false). It keeps its place, so
    // the ownership score stays on the fourth.
    EXPECT_EQ(column(dims, HealthDimensionListModel::HasScoreRole), (QStringList{"true", "true", "false", "true"}));
    HealthEvidenceListModel* evidence =
        dims.index(0).data(HealthDimensionListModel::EvidenceRole).value<HealthEvidenceListModel*>();
    // The role must hand out the very list the recorder watches, not a copy.
    ASSERT_EQ(evidence, dims.evidence(0));
    EXPECT_EQ(column(*evidence, HealthEvidenceListModel::LabelRole), (QStringList{"Commits: ", "Last commit: "}));
    // A detail is put in brackets, while a missing one gives an empty text and not "()".
    EXPECT_EQ(column(*evidence, HealthEvidenceListModel::DetailRole), (QStringList{"", "(recent)"}));
    EXPECT_EQ(column(*evidence, HealthEvidenceListModel::ImpactRole), (QStringList{"positive", "neutral"}));
    // This is all that was recorded since the start, so the loading and no-data steps left the
    // evidence rows alone.
    EXPECT_EQ(evidenceChanges.take(), (QStringList{"insert 0-1"}));

    // The four cards stay while their scores come and go, each with its evidence: rows only change.
    vm.show(RepoValue::data(repository(std::nullopt)), HealthValue::data(summary(0.7, true)), now);
    EXPECT_EQ(column(dims, HealthDimensionListModel::HasScoreRole), (QStringList{"true", "true", "true", "true"}));
    vm.show(RepoValue::data(repository(std::nullopt)), HealthValue::loading(), now);
    EXPECT_EQ(dims.evidence(0), evidence);
    // The removal is the only entry since the last take, so showing the same evidence again with
    // the structure score added did not touch its rows. The list empties while loading, but the
    // object stays the same.
    EXPECT_EQ(evidenceChanges.take(), (QStringList{"remove 0-1"}));
    // Nothing was taken from this recorder before, so this covers the whole test: no card was ever
    // inserted, removed or reset.
    for (const QString& line : changes.take())
        EXPECT_TRUE(line.startsWith("change ")) << line.toStdString();
}

TEST(ActivityTimeline, StripAndLastCommit)
{
    OrderedMap<QDateTime, int> byDay;
    // Days are keyed by their local start, the same form the summary provider gives.
    byDay.insert(now.date().startOfDay(), 4);
    byDay.insert(now.date().addDays(-1).startOfDay(), 1);
    const ActivitySummary s({.commitCount = 5,
                             .authorCount = 2,
                             .commitsByDay = byDay,
                             .lastCommitAt = now.addSecs(-45 * 60),
                             .activeDays = 2});
    ActivityTimelineModel model;
    model.show(AsyncValue<ActivitySummary>::loading(), now);
    EXPECT_EQ(model.state(), ActivityTimelineModel::State::Loading);
    model.show(AsyncValue<ActivitySummary>::data(s), now);
    EXPECT_EQ(model.state(), ActivityTimelineModel::State::Data);
    EXPECT_EQ(model.commits(), "5");
    EXPECT_EQ(model.authors(), "2");
    EXPECT_EQ(model.activeDays(), "2");
    // One cell for each of 30 days, oldest first: index 29 is today, 28 yesterday, and 0 is 29
    // days back, 19 February.
    ASSERT_EQ(model.opacities().size(), 30);
    EXPECT_DOUBLE_EQ(model.opacities().at(29), 1.0);
    // Opacity is relative to the busiest day, but not in plain proportion: 4 commits give 1.0,
    // while 1 commit gives 0.4 and not 0.25, and a day with none gives 0.
    EXPECT_DOUBLE_EQ(model.opacities().at(28), 0.4);
    EXPECT_DOUBLE_EQ(model.opacities().at(0), 0.0);
    EXPECT_EQ(model.tooltips().at(0), "0 commits on Feb 19");
    EXPECT_EQ(model.tooltips().at(29), "4 commits on Mar 20");
    EXPECT_EQ(model.firstDay(), "Feb 19");
    EXPECT_EQ(model.lastDay(), "Mar 20");
    EXPECT_EQ(model.lastCommitText(), "Last commit: 45m ago");

    const ActivitySummary empty({.commitCount = 0,
                                 .authorCount = 0,
                                 .commitsByDay = OrderedMap<QDateTime, int>(),
                                 .lastCommitAt = std::nullopt,
                                 .activeDays = 0});
    // With no commits there is no busiest day to measure against; every cell must still come out
    // as 0.
    model.show(AsyncValue<ActivitySummary>::data(empty), now);
    EXPECT_EQ(model.commits(), "0");
    EXPECT_EQ(model.lastCommitText(), "");
    for (const double o : model.opacities())
        EXPECT_DOUBLE_EQ(o, 0.0);
    model.show(AsyncValue<ActivitySummary>::error(std::make_exception_ptr(std::runtime_error("x"))), now);
    EXPECT_EQ(model.state(), ActivityTimelineModel::State::Error);
}

// n equal shares, named dev1 to dev<n>: five give 20% each, six about 16.67%.
QList<ContributorDistribution> contributors(int n)
{
    QList<ContributorDistribution> list;
    for (int i = 0; i < n; ++i)
        list.append(ContributorDistribution(
            {.login = QString("dev%1").arg(i + 1), .contributions = 10, .percentage = 100.0 / n}));
    return list;
}

TEST(ContributorChart, FiveVersusSixContributors)
{
    ContributorChartModel model;
    test::ModelChanges changes(*model.rows());
    model.show(AsyncValue<QList<ContributorDistribution>>::data(contributors(5)), AsyncValue<int>::loading());
    EXPECT_EQ(column(*model.rows(), ContributorRowListModel::NameRole),
              (QStringList{"dev1", "dev2", "dev3", "dev4", "dev5"}));
    EXPECT_EQ(model.weights().size(), 5);
    // Until the bus factor has loaded, its text shows 0; the rows don't wait for it.
    EXPECT_EQ(model.busFactorText(), "Bus Factor: 0");  // still loading

    // Drops the inserts of the first fill, so the next take holds only what going from five to six
    // contributors changed.
    changes.take();
    model.show(AsyncValue<QList<ContributorDistribution>>::data(contributors(6)), AsyncValue<int>::data(3));
    // The five keep their rows, told their new shares; the others row comes.
    EXPECT_EQ(changes.take(), (QStringList{"change 0 percentage", "change 1 percentage", "change 2 percentage",
                                           "change 3 percentage", "change 4 percentage", "insert 5"}));
    ASSERT_EQ(model.rows()->rowCount(), 6);
    const QModelIndex others = model.rows()->index(5);
    // Five contributors get rows of their own and the rest share one. The number in brackets is
    // how many are folded into it, here only dev6.
    EXPECT_EQ(others.data(ContributorRowListModel::NameRole).toString(), "Others (1)");
    EXPECT_EQ(others.data(ContributorRowListModel::ContributionsRole).toString(), "10");
    EXPECT_EQ(others.data(ContributorRowListModel::PercentageRole).toString(), "16.7%");
    EXPECT_EQ(others.data(ContributorRowListModel::ColorRole).value<QColor>(), QColor(0x9E, 0x9E, 0x9E));
    // The bar segment has the same grey as the row, so the two can be matched by eye.
    EXPECT_EQ(model.colors().at(5), QColor(0x9E, 0x9E, 0x9E));
    EXPECT_EQ(model.tooltips().at(5), "Others: 16.7%");
    EXPECT_EQ(model.tooltips().at(0), "dev1: 16.7%");
    EXPECT_EQ(model.busFactorText(), "Bus Factor: 3");
    EXPECT_EQ(model.busFactorColour(), "positive");

    // An empty list is data too: it sets empty() and removes the rows left from the step before.
    model.show(AsyncValue<QList<ContributorDistribution>>::data({}), AsyncValue<int>::data(0));
    EXPECT_TRUE(model.empty());
    EXPECT_EQ(model.rows()->rowCount(), 0);
    model.show(AsyncValue<QList<ContributorDistribution>>::error(std::make_exception_ptr(std::runtime_error("x"))),
               AsyncValue<int>::loading());
    EXPECT_EQ(model.state(), ContributorChartModel::State::Error);
}

TEST(ContributorChart, TinySharesStayVisible)
{
    ContributorChartModel model;
    // 2499 of 2500 contributions is 99.96%, and 1 of 2500 is 0.04%.
    const QList<ContributorDistribution> list{
        ContributorDistribution({.login = "big", .contributions = 2499, .percentage = 99.96}),
        ContributorDistribution({.login = "tiny", .contributions = 1, .percentage = 0.04})};
    model.show(AsyncValue<QList<ContributorDistribution>>::data(list), AsyncValue<int>::data(1));
    EXPECT_EQ(model.weights().at(0), 1000);
    // Weights are in thousandths. 99.96% is 999.6, rounded to 1000; 0.04% is 0.4, which would
    // round to 0 and vanish from the bar, so it is held at 1. The weights may therefore add up to
    // more than 1000, here 1001.
    EXPECT_EQ(model.weights().at(1), 1);
    // A bus factor of 1 is a warning, whereas the 3 in the test above was positive.
    EXPECT_EQ(model.busFactorIcon(), "warning");
    EXPECT_EQ(model.busFactorColour(), "error");
}

// Paints an item straight into an image of its own size, without a window, so a pixel's x is also
// the item's x. The image starts transparent, so whatever the item leaves unpainted has alpha 0.
QImage render(QQuickPaintedItem& item, int w, int h)
{
    item.setSize(QSizeF(w, h));
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    item.paint(&painter);
    return image;
}

TEST(PaintedItems, HeatmapCellsAndBarSegments)
{
    ActivityHeatmapItem heatmap;
    heatmap.setFillColor(QColor(255, 0, 0));
    heatmap.setEmptyColor(QColor(0, 0, 255));
    // Three cells over 300 pixels take about 100 each, so x = 50, 150 and 250 fall in their
    // middles.
    heatmap.setOpacities({0.0, 1.0, 0.4});
    const QImage strip = render(heatmap, 300, 24);
    // Opacity 0 is painted in the empty colour, not left transparent like the gap.
    EXPECT_EQ(strip.pixelColor(50, 12), QColor(0, 0, 255));
    EXPECT_EQ(strip.pixelColor(150, 12), QColor(255, 0, 0));
    // The fill is opaque red on a transparent image, so the alpha read back is the cell's opacity,
    // give or take 8-bit rounding.
    EXPECT_NEAR(strip.pixelColor(250, 12).alphaF(), 0.4, 0.01);
    EXPECT_EQ(strip.pixelColor(100, 12).alpha(), 0);  // the gap between two cells
    EXPECT_EQ(heatmap.cellAt(160), 1);

    StackedBarItem bar;
    bar.setTrackColor(QColor(200, 200, 200));
    // The weights of the tiny share above. They add up to 1001 and the bar is 1001 pixels wide, so
    // one unit is one pixel and the second segment covers only x = 1000 to 1001.
    bar.setWeights({1000, 1});
    bar.setColors({QColor(0, 255, 0), QColor(0, 0, 255)});
    const QImage image = render(bar, 1001, 24);
    EXPECT_EQ(image.pixelColor(500, 12), QColor(0, 255, 0));
    // Blue alone is enough to tell the segment: the green one has 0 and the track 200.
    EXPECT_EQ(image.pixelColor(1000, 12).blue(), 255);  // the sliver of the smallest share
    // The middle of that last pixel, so hit testing has to agree with the painting even for the
    // narrowest segment.
    EXPECT_EQ(bar.segmentAt(1000.5), 1);
}

}  // namespace
