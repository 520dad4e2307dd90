/*
 * Tells finished snapshots from open ones by comparing each end date with the clock, and averages
 * points completed over points planned across the finished ones. Completeness is worked out at
 * call time, so the same list can give another average later.
 */
#include "features/planning/domain/capacity_snapshot.h"

#include "platform/base/clock.h"

namespace kestrune {

bool CapacitySnapshotEntity::isComplete() const
{
    return clock::now() > endDate();
}

namespace CapacitySnapshotListExtension {

QList<CapacitySnapshotEntity> completed(const QList<CapacitySnapshotEntity>& snapshots)
{
    QList<CapacitySnapshotEntity> complete;
    for (const CapacitySnapshotEntity& snapshot : snapshots) {
        if (snapshot.isComplete())
            complete.append(snapshot);
    }
    return complete;
}

double averageCompletionRate(const QList<CapacitySnapshotEntity>& snapshots)
{
    const QList<CapacitySnapshotEntity> complete = completed(snapshots);
    if (complete.isEmpty())
        return 0.0;
    double sum = 0.0;
    for (const CapacitySnapshotEntity& snapshot : complete) {
        // The guard prevents division by zero, yet the snapshot stays in the divisor: 8 of 10 and
        // 5 of 0 average to 0.4.
        if (snapshot.plannedPoints() >= 1)
            sum += static_cast<double>(snapshot.completedPoints()) / static_cast<double>(snapshot.plannedPoints());
    }
    return sum / static_cast<double>(complete.size());
}

}  // namespace CapacitySnapshotListExtension

}  // namespace kestrune
