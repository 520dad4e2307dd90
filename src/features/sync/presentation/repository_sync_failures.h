#pragma once
// Why a repository's last sync failed, by repository id, as the workspace sync reported it in this
// run: the cockpit's tile and the repository page show it with "Sync error". A repository leaves
// the map as soon as its next sync reports any other stage.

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

}  // namespace kestrune
