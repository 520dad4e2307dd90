#pragma once
// Repository health: the four dimensions, their levels, score evidence and per-dimension scores.

#include "features/scoring/domain/health_dimensions.g.h"
