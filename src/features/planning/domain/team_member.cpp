/*
 * Selects the active members of a team and sums their daily capacity.
 */
#include "features/planning/domain/team_member.h"

namespace kestrune::TeamMemberListExtension {

QList<TeamMemberEntity> active(const QList<TeamMemberEntity>& members)
{
    QList<TeamMemberEntity> kept;
    for (const TeamMemberEntity& member : members) {
        if (member.isActive())
            kept.append(member);
    }
    return kept;
}

double totalFte(const QList<TeamMemberEntity>& members)
{
    double sum = 0.0;
    for (const TeamMemberEntity& member : members) {
        // This is the same test as in active(), applied directly to avoid building a list; a
        // change to who counts belongs in both.
        if (member.isActive())
            sum += member.defaultFtePerDay();
    }
    return sum;
}

}  // namespace kestrune::TeamMemberListExtension
