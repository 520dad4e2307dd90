#pragma once
// The one InsightEngine of the container, over the database object and the scoring service.

#include "core/database/database_provider.h"
#include "features/insights/data/insight_engine.h"
#include "features/scoring/data/scoring_service.h"
#include "platform/providers/providers.h"

#include <memory>

namespace kestrune {

extern const Provider<std::shared_ptr<InsightEngine>> insightEngineProvider;

}  // namespace kestrune
