// Named operations on the Productboard configuration and milestone link tables.
#include "core/database/database.h"

namespace kestrune {

QCoro::Task<std::optional<ProductboardConfig>> AppDatabase::getProductboardConfigByWorkspace(const QString& workspaceId)
{
    const auto& t = productboardConfigs();
    // No configuration gives an empty optional; two for one workspace would fail the read with
    // StateError.
    return selectSingleOrNull(t, Query().where(t.workspaceId(), workspaceId));
}

QCoro::Task<qint64> AppDatabase::upsertProductboardConfig(ProductboardConfigsCompanion companion)
{
    return upsertInto(productboardConfigs(), std::move(companion));
}

QCoro::Task<std::optional<ProductboardMilestoneLink>>
AppDatabase::getProductboardLinkByMilestone(const QString& milestoneId)
{
    const auto& t = productboardMilestoneLinks();
    // Counts on at most one link per milestone, under the same single-or-null rule as the
    // configuration read.
    return selectSingleOrNull(t, Query().where(t.milestoneId(), milestoneId));
}

QCoro::Task<qint64> AppDatabase::upsertProductboardLink(ProductboardMilestoneLinksCompanion companion)
{
    return upsertInto(productboardMilestoneLinks(), std::move(companion));
}

QCoro::Task<std::vector<ProductboardConfig>> AppDatabase::getAllProductboardConfigs()
{
    // An empty Query sets no condition and no order: the configurations of all workspaces come
    // back, in an order callers must not rely on.
    return selectRows(productboardConfigs(), Query());
}

}  // namespace kestrune
