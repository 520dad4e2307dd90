/*
 * Turns sync states, times and scores into the short texts and colour role names that the cockpit
 * shows. The functions keep no state, and the current time is passed in, so the same input gives
 * the same text. The tile summary builds on the status text, while the banner texts read the
 * progress of the whole workspace.
 */
#include "features/cockpit/presentation/cockpit_texts.h"

#include "shared/widgets/health_indicator.h"

namespace kestrune::cockpit {

QString _formatRelativeTime(const QDateTime& time, const QDateTime& now)
{
    const qint64 ms = time.msecsTo(now);
    const qint64 minutes = ms / 60'000;
    if (minutes < 1)
        return QStringLiteral("just now");
    if (minutes < 60)
        return QString::number(minutes) + QStringLiteral("m ago");
    // Computed from the milliseconds again: 90 minutes are 5'400'000 ms, which gives 1 and "1h
    // ago".
    const qint64 hours = ms / 3'600'000;
    if (hours < 24)
        return QString::number(hours) + QStringLiteral("h ago");
    // 47 hours still read "1d ago", as the division drops the rest.
    return QString::number(ms / 86'400'000) + QStringLiteral("d ago");
}

QString syncStatusText(SyncStatus status)
{
    if (status == SyncStatus::syncing)
        return QStringLiteral("Syncing...");
    if (status == SyncStatus::synced)
        return QStringLiteral("Synced");
    if (status == SyncStatus::error)
        return QStringLiteral("Sync error");
    return QStringLiteral("Pending sync");
}

QString tileSummary(const QString& name, SyncStatus status, std::optional<double> score)
{
    QString summary = name + QStringLiteral(", ") + syncStatusText(status);
    // Tests for presence, not size, so a stored score of 0 is still spoken.
    if (score) {
        summary += QStringLiteral(", health ") + QString::number(health_indicator::percentOf(*score))
                   + QStringLiteral("%, ") + health_indicator::wordOf(health_indicator::levelOf(*score));
    }
    return summary;
}

QString syncStatusDot(SyncStatus status)
{
    if (status == SyncStatus::syncing)
        return QStringLiteral("primary");
    if (status == SyncStatus::synced)
        return QStringLiteral("positive");
    if (status == SyncStatus::error)
        return QStringLiteral("error");
    return QStringLiteral("outline");
}

QString bannerStepText(const WorkspaceSyncState& state)
{
    for (const auto& entry : state.repositoryProgress()) {
        const SyncStage stage = entry.second.stage();
        // Waiting and ended repositories have no current step; the first other one in the
        // progress's iteration order is shown.
        if (stage == SyncStage::queued || stage == SyncStage::completed || stage == SyncStage::failed)
            continue;
        return entry.second.repositoryName() + QStringLiteral(": ") + stage.label();
    }
    return QString();
}

QString bannerCountText(const WorkspaceSyncState& state)
{
    return QString::number(WorkspaceSyncStateExtension::completedCount(state)) + QStringLiteral("/")
           + QString::number(WorkspaceSyncStateExtension::totalCount(state));
}

QString failedSyncSummary(int failed, int total)
{
    if (failed <= 0)
        return QString();
    // The noun follows the total, not the failures: 1 and 5 give "1 of 5 repositories failed to
    // sync".
    return QString::number(failed) + QStringLiteral(" of ") + QString::number(total)
           + (total == 1 ? QStringLiteral(" repository") : QStringLiteral(" repositories"))
           + QStringLiteral(" failed to sync");
}

}  // namespace kestrune::cockpit
