// The cockpit's texts: the relative time of the last sync, a repository's sync status, and the
// progress banner's step and count.
#include "features/cockpit/presentation/cockpit_texts.h"
#include "support/fixed_clock.h"

#include <gtest/gtest.h>

namespace kestrune {
namespace {

using test::localTime;

TEST(CockpitRelativeTime, CountsWholeUnitsTruncated)
{
    const QDateTime now = localTime(2026, 3, 29, 12, 0);  // a day on which the clocks go forward
    struct Case {
        qint64 agoMs;
        const char* text;
    };
    const Case cases[] = {
        {-3'600'000, "just now"},  // in the future
        {0, "just now"},
        {59'999, "just now"},
        {60'000, "1m ago"},
        {5 * 60'000, "5m ago"},
        {59 * 60'000 + 59'999, "59m ago"},
        {90 * 60'000, "1h ago"},
        {(23 * 60 + 59) * 60'000, "23h ago"},
        {86'400'000, "1d ago"},
        {3 * 86'400'000 - 1, "2d ago"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cockpit::_formatRelativeTime(now.addMSecs(-c.agoMs), now), QString::fromLatin1(c.text)) << c.agoMs;
    // The same instant in UTC reads the same.
    EXPECT_EQ(cockpit::_formatRelativeTime(now.addMSecs(-90 * 60'000).toUTC(), now), "1h ago");
}

TEST(CockpitSyncStatus, TextAndDotPerStatus)
{
    EXPECT_EQ(cockpit::syncStatusText(SyncStatus::pending), "Pending sync");
    EXPECT_EQ(cockpit::syncStatusText(SyncStatus::syncing), "Syncing...");
    EXPECT_EQ(cockpit::syncStatusText(SyncStatus::synced), "Synced");
    EXPECT_EQ(cockpit::syncStatusText(SyncStatus::error), "Sync error");
    EXPECT_EQ(cockpit::syncStatusDot(SyncStatus::pending), "outline");
    EXPECT_EQ(cockpit::syncStatusDot(SyncStatus::syncing), "primary");
    EXPECT_EQ(cockpit::syncStatusDot(SyncStatus::synced), "positive");
    EXPECT_EQ(cockpit::syncStatusDot(SyncStatus::error), "error");
}

// The tile's name to a screen reader: the health's percent and word only with a stored score.
TEST(CockpitTileSummary, NameStatusAndHealth)
{
    EXPECT_EQ(cockpit::tileSummary("api", SyncStatus::synced, 0.864), "api, Synced, health 86%, Good");
    EXPECT_EQ(cockpit::tileSummary("api", SyncStatus::error, 0.395), "api, Sync error, health 40%, Poor");
    EXPECT_EQ(cockpit::tileSummary("api", SyncStatus::pending, std::nullopt), "api, Pending sync");
}

SyncProgress entry(const char* id, const char* name, SyncStage stage)
{
    return SyncProgress(
        {.repositoryId = id, .repositoryName = name, .stage = stage, .current = 0, .total = 0, .error = std::nullopt});
}

TEST(CockpitBanner, ShowsTheFirstRepositoryInAnActiveStepAndCountsFailedOnlyInTheTotal)
{
    OrderedMap<QString, SyncProgress> progress;
    progress.insert("a", entry("a", "api", SyncStage::completed));
    progress.insert("b", entry("b", "web", SyncStage::failed));
    progress.insert("c", entry("c", "cli", SyncStage::fetchingCommits));
    progress.insert("d", entry("d", "docs", SyncStage::calculatingScores));
    progress.insert("e", entry("e", "infra", SyncStage::queued));
    const WorkspaceSyncState state({.isSyncing = true,
                                    .repositoryProgress = progress,
                                    .lastSyncStarted = std::nullopt,
                                    .lastSyncCompleted = std::nullopt,
                                    .error = std::nullopt});
    EXPECT_EQ(cockpit::bannerStepText(state), "cli: Fetching commits");
    EXPECT_EQ(cockpit::bannerCountText(state), "1/5");

    OrderedMap<QString, SyncProgress> resting;
    resting.insert("a", entry("a", "api", SyncStage::queued));
    resting.insert("b", entry("b", "web", SyncStage::failed));
    const WorkspaceSyncState idle({.isSyncing = true,
                                   .repositoryProgress = resting,
                                   .lastSyncStarted = std::nullopt,
                                   .lastSyncCompleted = std::nullopt,
                                   .error = std::nullopt});
    EXPECT_EQ(cockpit::bannerStepText(idle), "");
    EXPECT_EQ(cockpit::bannerCountText(idle), "0/2");
}

TEST(CockpitSyncFailures, SaysHowManyOfHowMany)
{
    EXPECT_EQ(cockpit::failedSyncSummary(0, 5), "");
    EXPECT_EQ(cockpit::failedSyncSummary(4, 5), "4 of 5 repositories failed to sync");
    EXPECT_EQ(cockpit::failedSyncSummary(1, 1), "1 of 1 repository failed to sync");
}

}  // namespace
}  // namespace kestrune
