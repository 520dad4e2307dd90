#pragma once
// Why a repository's last sync failed, by repository id, as the workspace sync reported it in this
// run (or "Sync interrupted" for a sync an earlier run left unfinished): the cockpit's tile and the
// repository page show it with "Sync error". A repository leaves the map as soon as its next sync
// reports any other stage.

#include "features/sync/domain/sync_status.h"
#include "platform/providers/providers.h"

#include <QHash>
#include <QString>

#include <optional>

namespace kestrune {

extern const StateProvider<QHash<QString, QString>> repositorySyncFailuresProvider;

// The failure text of `repositoryId`, or nothing.
inline std::optional<QString> syncFailureOf(const QHash<QString, QString>& failures, const QString& repositoryId)
{
    const auto found = failures.constFind(repositoryId);
    return found == failures.constEnd() ? std::nullopt : std::optional<QString>(*found);
}

// The status to show for a repository: a failure known in this run wins over the stored status,
// which may not have been written (a full disk, a lock) or may be left from a cut-off run.
inline SyncStatus shownSyncStatus(SyncStatus stored, const QHash<QString, QString>& failures,
                                  const QString& repositoryId)
{
    return failures.contains(repositoryId) ? SyncStatus(SyncStatus::error) : stored;
}

}  // namespace kestrune
