#pragma once
// Why a repository's last sync failed, by repository id, as the workspace sync reported it in this
// run (or "Sync interrupted" for a sync an earlier run left unfinished): the cockpit's tile and the
// repository page show it with "Sync error", in plain words with the error's own text as details.
// A repository leaves the map as soon as its next sync reports any other stage.

#include "core/network/failure_text.h"
#include "features/sync/domain/sync_status.h"
#include "platform/providers/providers.h"

#include <QHash>
#include <QString>

#include <optional>

namespace kestrune {

using RepositorySyncFailures = QHash<QString, FailureText>;

extern const StateProvider<RepositorySyncFailures> repositorySyncFailuresProvider;

// The failure of `repositoryId`, or nothing.
inline std::optional<FailureText> syncFailureOf(const RepositorySyncFailures& failures, const QString& repositoryId)
{
    const auto found = failures.constFind(repositoryId);
    return found == failures.constEnd() ? std::nullopt : std::optional<FailureText>(*found);
}

// The status to show for a repository: a failure known in this run wins over the stored status,
// which may not have been written (a full disk, a lock) or may be left from a cut-off run.
inline SyncStatus shownSyncStatus(SyncStatus stored, const RepositorySyncFailures& failures,
                                  const QString& repositoryId)
{
    return failures.contains(repositoryId) ? SyncStatus(SyncStatus::error) : stored;
}

}  // namespace kestrune
