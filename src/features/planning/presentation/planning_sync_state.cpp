/*
 * Makes the next planning sync state by laying a set of changes over the current values.
 */
#include "features/planning/presentation/planning_sync_state.h"

namespace kestrune {

PlanningSyncState PlanningSyncState::copyWith(Changes changes) const
{
    std::optional<PlanningSyncProgress> progress = progress_;
    if (changes.progress.present())
        progress = changes.progress.value();
    // The error has no fallback to error_, unlike the other three.
    return PlanningSyncState(changes.isSyncing.valueOr(isSyncing_), std::move(changes.error), std::move(progress),
                             changes.unrefreshedReferences.valueOr(unrefreshedReferences_));
}

}  // namespace kestrune
