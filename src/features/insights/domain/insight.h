#pragma once
// Insights: ranked findings about a workspace, with their evidence, type and severity.

#include "features/insights/domain/insight.g.h"
