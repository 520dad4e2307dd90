#pragma once
// The cockpit's texts: how long ago the workspace was synced, a repository's sync status, the
// progress banner's current step and count, and how many repositories failed to sync.

#include "features/sync/domain/sync_status.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace kestrune::cockpit {

// "just now" below one whole minute (also for a time in the future), then "5m ago", "3h ago" and
// "2d ago", each unit counted whole (truncated) from `now` minus `time`.
QString _formatRelativeTime(const QDateTime& time, const QDateTime& now);

// "Pending sync", "Syncing...", "Synced" or "Sync error".
QString syncStatusText(SyncStatus status);
// What a screen reader says of a repository's tile: "checkout-service, Synced, health 86%, Good";
// without a stored score the health is left out.
QString tileSummary(const QString& name, SyncStatus status, std::optional<double> score);
// The theme role of the status dot's colour: "outline", "primary", "positive" or "error".
QString syncStatusDot(SyncStatus status);

// The first repository in an active step, "<name>: <step>", or empty when none is.
QString bannerStepText(const WorkspaceSyncState& state);
// "<completed>/<total>"; failed repositories count in the total only.
QString bannerCountText(const WorkspaceSyncState& state);

// "4 of 5 repositories failed to sync" ("1 of 1 repository ..."); empty when none failed.
QString failedSyncSummary(int failed, int total);

}  // namespace kestrune::cockpit
