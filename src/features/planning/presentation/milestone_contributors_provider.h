#pragma once
// The contributors of one milestone of the selected workspace, from the milestone as the planning
// providers hold it.

#include "features/planning/data/issue_activity_service_provider.h"
#include "features/planning/presentation/planning_providers.h"
#include "platform/providers/providers.h"

#include <QStringList>

#include <memory>

namespace kestrune {

// The contributors over the milestone's Must references, then its Stretch references; an empty
// list while the milestone is not known (also while the milestones load) or has no references.
extern const Family<FutureProvider<QList<ContributorInfo>>> milestoneContributorsProvider;

}  // namespace kestrune
