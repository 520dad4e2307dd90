#pragma once
// The planning repository of a workspace.

#include "features/planning/domain/planning_repository_entity.g.h"
