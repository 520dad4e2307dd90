#pragma once
// The planning repository's GitHub owner and name.

#include "features/planning/domain/planning_repo_info.g.h"
