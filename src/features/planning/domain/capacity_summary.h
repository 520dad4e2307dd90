#pragma once
// The team capacity figures of a workspace.

#include "features/planning/domain/capacity_summary.g.h"
