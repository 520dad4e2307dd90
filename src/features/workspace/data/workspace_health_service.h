#pragma once
// Condenses a workspace's planning state into one health score: the milestones still open, their
// slippage risks and the velocity trend. A pure calculation, without state or database access.

#include "features/planning/domain/milestone.h"
#include "features/planning/domain/velocity.h"
#include "features/workspace/domain/workspace_health.h"
#include "platform/providers/providers.h"

#include <QList>

#include <memory>

namespace kestrune {

class WorkspaceHealthService {
public:
    // Never fails on well-formed records. Without milestones that are not completed, the
    // no-data score, whatever the velocity says.
    WorkspaceHealthScore calculateHealth(const QList<MilestoneEntity>& milestones,
                                         const QList<VelocitySnapshotEntity>& velocitySnapshots) const;
};

extern const Provider<std::shared_ptr<WorkspaceHealthService>> workspaceHealthServiceProvider;

}  // namespace kestrune
