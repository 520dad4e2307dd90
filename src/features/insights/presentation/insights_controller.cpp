/*
 * Dismisses one stored insight by its id and defines the provider that holds the controller.
 */
#include "features/insights/presentation/insights_controller.h"

#include <memory>

namespace kestrune {

QCoro::Task<> InsightsController::dismissInsight(QString id)
{
    // Held in the coroutine frame until the write has ended.
    auto keep = keepAlive();
    std::shared_ptr<AppDatabase> database = ref().read(databaseProvider);
    co_await database->dismissInsight(id);
}

}  // namespace kestrune

namespace kestrune {

const NotifierProvider<InsightsController> insightsControllerProvider{"insightsControllerProvider"};

}  // namespace kestrune
