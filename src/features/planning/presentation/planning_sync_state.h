#pragma once
// What the screens see of the planning sync: whether a run is going on, why the last one failed
// (or that there is no planning repository to sync), the last progress the run reported, and how
// many issue references the last run could not refresh from GitHub.

#include "features/planning/domain/planning_sync_progress.h"
#include "platform/base/value.h"

#include <QString>

#include <optional>

namespace kestrune {

// A plain immutable state, replaced as a whole on every change.
class PlanningSyncState {
public:
    // What a copy changes. A flag or progress left out keeps its value; `error` is the new error,
    // and a copy that gives none clears it, so the next run starts without the last one's error.
    struct Changes {
        Value<bool> isSyncing{};
        std::optional<QString> error{};
        Value<PlanningSyncProgress> progress{};
        Value<qint64> unrefreshedReferences{};
    };

    // Not syncing, no error, no progress, nothing unrefreshed.
    PlanningSyncState() = default;
    PlanningSyncState(bool isSyncing, std::optional<QString> error, std::optional<PlanningSyncProgress> progress,
                      qint64 unrefreshedReferences = 0)
        : isSyncing_(isSyncing),
          error_(std::move(error)),
          progress_(std::move(progress)),
          unrefreshedReferences_(unrefreshedReferences)
    {
    }

    bool isSyncing() const { return isSyncing_; }
    const std::optional<QString>& error() const { return error_; }
    // Once set, never cleared: a new run shows the last run's progress until its first report.
    const std::optional<PlanningSyncProgress>& progress() const { return progress_; }
    // References of the last run whose lookup failed and that kept their last known resolution;
    // 0 from the start of a run until its milestone sync has ended.
    qint64 unrefreshedReferences() const { return unrefreshedReferences_; }

    PlanningSyncState copyWith(Changes changes) const;

    friend bool operator==(const PlanningSyncState&, const PlanningSyncState&) = default;

private:
    bool isSyncing_ = false;
    std::optional<QString> error_;
    std::optional<PlanningSyncProgress> progress_;
    qint64 unrefreshedReferences_ = 0;
};

}  // namespace kestrune
