#pragma once
// Repositories of a workspace for the tests. The builder gives every field a plain value and takes
// the fields a test is about as changes, repositoryWith({.syncStatus = SyncStatus::error}).

#include "features/workspace/domain/workspace.h"

#include <QString>

namespace kestrune::test {

// Repository "r1" of workspace "w1": GitHub id 1, "api", "acme/api" at
// https://github.com/acme/api, default branch "main", synced, never parsed and without metadata.
inline RepositoryEntity repositoryWith(RepositoryEntity::Changes changes = {})
{
    return RepositoryEntity({
                                .id = QStringLiteral("r1"),
                                .workspaceId = QStringLiteral("w1"),
                                .githubId = 1,
                                .name = QStringLiteral("api"),
                                .fullName = QStringLiteral("acme/api"),
                                .url = QStringLiteral("https://github.com/acme/api"),
                                .defaultBranch = QStringLiteral("main"),
                                .syncStatus = SyncStatus::synced,
                                .lastParsedAt = std::nullopt,
                                .rawMetadata = std::nullopt,
                            })
        .copyWith(std::move(changes));
}

}  // namespace kestrune::test
