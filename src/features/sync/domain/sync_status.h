#pragma once
// Sync status of a repository, and the progress of a workspace sync per repository.

#include "features/sync/domain/sync_status.g.h"

namespace kestrune {

// Counts over a workspace sync state, for the cockpit's "completed/total" banner.
namespace WorkspaceSyncStateExtension {

// The number of repositories in the sync.
int totalCount(const WorkspaceSyncState& state);
// The number of repositories whose stage is completed; failed ones do not count.
int completedCount(const WorkspaceSyncState& state);

}  // namespace WorkspaceSyncStateExtension

}  // namespace kestrune
