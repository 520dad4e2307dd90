// The providers declared in insight_engine_provider.h.

#include "features/insights/data/insight_engine_provider.h"

namespace kestrune {

const Provider<std::shared_ptr<InsightEngine>> insightEngineProvider{
    "insightEngineProvider", [](Ref& ref) {
        // Both dependencies are taken with watch, and no id source is passed, so insights get the
        // engine's default random ids.
        auto database = ref.watch(databaseProvider);
        return std::make_shared<InsightEngine>(std::move(database), ref.watch(scoringServiceProvider));
    }};

}  // namespace kestrune
