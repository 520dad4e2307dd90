#pragma once
// Capacity records of iterations, and the completion rate over the finished ones.

#include "features/planning/domain/capacity_snapshot.g.h"

#include <QList>

namespace kestrune {

namespace CapacitySnapshotListExtension {

// The snapshots that are complete now, in input order.
QList<CapacitySnapshotEntity> completed(const QList<CapacitySnapshotEntity>& snapshots);
// Mean of completed / planned points over the complete snapshots (one planned below 1 adds 0.0);
// 0.0 when none is complete. One snapshot's rate can exceed 1.0.
double averageCompletionRate(const QList<CapacitySnapshotEntity>& snapshots);

}  // namespace CapacitySnapshotListExtension

}  // namespace kestrune
