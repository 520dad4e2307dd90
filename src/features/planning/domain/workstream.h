#pragma once
// Which workstream each repository of a workspace belongs to.

#include "features/planning/domain/workstream.g.h"
#include "platform/records/ordered_map.h"

#include <QList>

namespace kestrune {

namespace RepoWorkstreamListExtension {

// The mappings grouped by workstream: keys in the order each type first occurs, each list in
// input order; a type without mappings has no key.
OrderedMap<WorkstreamType, QList<RepoWorkstreamEntity>> byWorkstream(const QList<RepoWorkstreamEntity>& mappings);

}  // namespace RepoWorkstreamListExtension

}  // namespace kestrune
