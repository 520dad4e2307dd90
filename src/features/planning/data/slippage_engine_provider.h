#pragma once
// The one SlippageEngine of the container, over the planning data repository.

#include "features/planning/data/planning_data_repository_provider.h"
#include "features/planning/data/slippage_engine.h"
#include "platform/providers/providers.h"

#include <memory>

namespace kestrune {

extern const Provider<std::shared_ptr<SlippageEngine>> slippageEngineProvider;

}  // namespace kestrune
