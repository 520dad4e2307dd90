// The providers declared in slippage_engine_provider.h.

#include "features/planning/data/slippage_engine_provider.h"

namespace kestrune {

const Provider<std::shared_ptr<SlippageEngine>> slippageEngineProvider{
    "slippageEngineProvider",
    [](Ref& ref) { return std::make_shared<SlippageEngine>(ref.watch(planningDataRepositoryProvider)); }};

}  // namespace kestrune
