#pragma once
// Velocity snapshots for the tests. The builder gives every field a plain value and takes the
// fields a test is about as changes, velocitySnapshotWith({.velocity = 2.5}).

#include "features/planning/domain/velocity.h"
#include "support/fixed_clock.h"

#include <QString>

namespace kestrune::test {

// Snapshot "v1" of planning repository "p1": iteration "it-1", "Sprint 1", from Monday 1 January
// 2024 to 15 January 2024 (ten weekdays), 10 points planned and 10 completed, velocity 1.0.
inline VelocitySnapshotEntity velocitySnapshotWith(VelocitySnapshotEntity::Changes changes = {})
{
    return VelocitySnapshotEntity({
                                      .id = QStringLiteral("v1"),
                                      .planningRepoId = QStringLiteral("p1"),
                                      .iterationId = QStringLiteral("it-1"),
                                      .iterationName = QStringLiteral("Sprint 1"),
                                      .startDate = localTime(2024, 1, 1),
                                      .endDate = localTime(2024, 1, 15),
                                      .plannedPoints = 10,
                                      .completedPoints = 10,
                                      .velocity = 1.0,
                                  })
        .copyWith(std::move(changes));
}

}  // namespace kestrune::test
