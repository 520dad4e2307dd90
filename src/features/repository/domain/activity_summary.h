#pragma once
// A repository's commit activity of the last 30 days.

#include "features/repository/domain/activity_summary.g.h"
