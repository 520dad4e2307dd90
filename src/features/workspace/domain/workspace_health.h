#pragma once
// The planning health score of a workspace, with the factors that lowered it.

#include "features/workspace/domain/workspace_health.g.h"
