#pragma once
// A workspace's planning settings, and the settings it has until it stores its own.

#include "features/planning/domain/planning_config.g.h"

#include <QString>

namespace kestrune {

// The configuration of a workspace without a stored one: id "config_" + workspaceId, sprints of
// 10 working days, focus factor 0.8, a velocity window of 3 iterations, done statuses
// "Done,Closed".
PlanningConfigEntity defaultPlanningConfig(const QString& workspaceId);

}  // namespace kestrune
