/*
 * Builds the owner/name form of a repository and groups repository mappings by workstream in one
 * pass over the input.
 */
#include "features/planning/domain/workstream.h"

namespace kestrune {

QString RepoWorkstreamEntity::fullName() const
{
    return repoOwner() + QLatin1Char('/') + repoName();
}

namespace RepoWorkstreamListExtension {

OrderedMap<WorkstreamType, QList<RepoWorkstreamEntity>> byWorkstream(const QList<RepoWorkstreamEntity>& mappings)
{
    OrderedMap<WorkstreamType, QList<RepoWorkstreamEntity>> groups;
    for (const RepoWorkstreamEntity& mapping : mappings) {
        // The list found is read through a const pointer, so it is copied, extended and stored
        // again.
        QList<RepoWorkstreamEntity> group;
        if (const QList<RepoWorkstreamEntity>* existing = groups.find(mapping.workstream()))
            group = *existing;
        group.append(mapping);
        groups.insert(mapping.workstream(), group);
    }
    return groups;
}

}  // namespace RepoWorkstreamListExtension

}  // namespace kestrune
