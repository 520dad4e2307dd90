#pragma once
// Contributors of a milestone as aggregated from the activities on its issue references, their
// roles, and the FTE estimate made from that activity.

#include "features/planning/domain/contributor_info.g.h"
