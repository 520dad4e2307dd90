#pragma once
// How far a planning sync has come, as its progress callback is told.

#include "features/planning/domain/planning_sync_progress.g.h"
