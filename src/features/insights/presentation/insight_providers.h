#pragma once
// The stored insights of the selected workspace as the screens follow them: all that are not
// dismissed, the hero insight, and the risk insights without the hero. They only read what the
// insight engine stored.

#include "core/database/database_provider.h"
#include "features/insights/domain/insight.h"
#include "features/workspace/data/mapped_stream.h"
#include "features/workspace/presentation/workspace_providers.h"
#include "platform/providers/providers.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace kestrune {

// Highest severity first, again after every write to insights; one empty list while no workspace
// is selected. A row that does not map makes the whole list an error.
extern const StreamProvider<QList<InsightEntity>> workspaceInsightsProvider;

// The first hero insight of the list, else the most severe one; nothing while the list is loading
// or failed, or when it is empty.
std::optional<InsightEntity> heroInsightOf(const AsyncValue<QList<InsightEntity>>& insights);

extern const Provider<std::optional<InsightEntity>> heroInsightProvider;

// The risk insights other than the hero, most severe first (equal ones in list order); hero and
// info insights are never among them. Empty while the list is loading or failed.
QList<InsightEntity> riskInsightsOf(const AsyncValue<QList<InsightEntity>>& insights,
                                    const std::optional<InsightEntity>& hero);

extern const Provider<QList<InsightEntity>> riskInsightsProvider;

}  // namespace kestrune
