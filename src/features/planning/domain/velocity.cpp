/*
 * Computes the velocity of an iteration and compares velocities across iterations. The weekday
 * count is delegated to working_days, and its result is the divisor that calculateVelocity
 * expects. Both trend checks go through recent, which sorts by start date, so callers may pass
 * snapshots in any order.
 */
#include "features/planning/domain/velocity.h"

#include "features/planning/domain/working_days.h"

#include <algorithm>
#include <cmath>

namespace kestrune {

qint64 VelocitySnapshotEntity::countWeekdays(const QDateTime& start, const QDateTime& end)
{
    return working_days::countWeekdays(start, end);
}

double VelocitySnapshotEntity::calculateVelocity(qint64 points, qint64 weekdays)
{
    // An iteration without weekdays counts as velocity 0 instead of dividing by zero.
    if (weekdays == 0)
        return 0.0;
    return static_cast<double>(points) / static_cast<double>(weekdays);
}

namespace VelocitySnapshotListExtension {

QList<VelocitySnapshotEntity> sortedByDate(const QList<VelocitySnapshotEntity>& snapshots)
{
    QList<VelocitySnapshotEntity> sorted = snapshots;
    std::stable_sort(
        sorted.begin(), sorted.end(),
        [](const VelocitySnapshotEntity& a, const VelocitySnapshotEntity& b) { return a.startDate() < b.startDate(); });
    return sorted;
}

QList<VelocitySnapshotEntity> recent(const QList<VelocitySnapshotEntity>& snapshots, qint64 n)
{
    const QList<VelocitySnapshotEntity> sorted = sortedByDate(snapshots);
    if (n <= 0)
        return {};
    if (n >= sorted.size())
        return sorted;
    // Skips the oldest entries: with 5 snapshots and n = 2, the copy starts at index 3.
    return sorted.mid(sorted.size() - static_cast<qsizetype>(n));
}

double averageVelocity(const QList<VelocitySnapshotEntity>& snapshots)
{
    if (snapshots.isEmpty())
        return 0.0;
    // Every snapshot has equal weight, whatever the length of its iteration.
    double sum = 0.0;
    for (const VelocitySnapshotEntity& snapshot : snapshots)
        sum += snapshot.velocity();
    return sum / static_cast<double>(snapshots.size());
}

bool isVelocityDeclining(const QList<VelocitySnapshotEntity>& snapshots)
{
    if (snapshots.size() < 3)
        return false;
    const QList<VelocitySnapshotEntity> latest = recent(snapshots, 3);
    // Index 0 is the oldest of the three. Velocities 3.0, 2.5, 2.0 are declining; 3.0, 2.5, 2.5
    // are not, because a tie breaks the run. The size check above guarantees that index 2 exists.
    return latest[2].velocity() < latest[1].velocity() && latest[1].velocity() < latest[0].velocity();
}

int trendDirection(const QList<VelocitySnapshotEntity>& snapshots)
{
    if (snapshots.size() < 2)
        return 0;
    const QList<VelocitySnapshotEntity> latest = recent(snapshots, 2);
    // Latest minus previous, so a rise is positive: 2.0 then 2.5 gives +1, while 2.0 then 2.05
    // stays at 0.
    const double diff = latest[1].velocity() - latest[0].velocity();
    // Written so that a NaN difference gives 0 as well.
    if (diff >= 0.1)
        return 1;
    if (diff <= -0.1)
        return -1;
    return 0;
}

}  // namespace VelocitySnapshotListExtension

}  // namespace kestrune
