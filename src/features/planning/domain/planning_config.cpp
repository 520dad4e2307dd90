/*
 * Derives usable values from a workspace's planning settings and supplies the settings that apply
 * until it stores its own.
 */
#include "features/planning/domain/planning_config.h"

#include "features/planning/domain/planning_numbers.h"

namespace kestrune {

QStringList PlanningConfigEntity::doneStatusList() const
{
    QStringList names;
    // Splitting "Done, Closed,," leaves padded and empty pieces; trimming them and skipping the
    // empty ones gives Done and Closed. An empty setting gives an empty list.
    for (const QString& piece : doneStatuses().split(QLatin1Char(','))) {
        const QString name = piece.trimmed();
        if (!name.isEmpty())
            names.append(name);
    }
    return names;
}

qint64 PlanningConfigEntity::focusFactorPercent() const
{
    return planning_numbers::percentRoundedHalfAway(focusFactor());
}

PlanningConfigEntity defaultPlanningConfig(const QString& workspaceId)
{
    return PlanningConfigEntity({
        .id = QStringLiteral("config_") + workspaceId,
        .workspaceId = workspaceId,
        .sprintLengthDays = 10,
        .focusFactor = 0.8,
        .velocityWindowIterations = 3,
        .doneStatuses = QStringLiteral("Done,Closed"),
    });
}

}  // namespace kestrune
