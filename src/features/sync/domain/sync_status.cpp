/*
 * Tallies a sync's per-repository map afresh on each call, in full or by completed stage, so both
 * figures are 0 for an empty map.
 */
#include "features/sync/domain/sync_status.h"

namespace kestrune::WorkspaceSyncStateExtension {

int totalCount(const WorkspaceSyncState& state)
{
    return static_cast<int>(state.repositoryProgress().size());
}

int completedCount(const WorkspaceSyncState& state)
{
    int count = 0;
    for (const auto& entry : state.repositoryProgress()) {
        if (entry.second.stage() == SyncStage::completed)
            ++count;
    }
    return count;
}

}  // namespace kestrune::WorkspaceSyncStateExtension
