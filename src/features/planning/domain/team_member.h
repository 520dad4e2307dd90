#pragma once
// Team members of a workspace, and the capacity of the active ones.

#include "features/planning/domain/team_member.g.h"

#include <QList>

namespace kestrune {

namespace TeamMemberListExtension {

// The active members, in input order.
QList<TeamMemberEntity> active(const QList<TeamMemberEntity>& members);
// Sum of defaultFtePerDay over the active members; 0.0 when there are none.
double totalFte(const QList<TeamMemberEntity>& members);

}  // namespace TeamMemberListExtension

}  // namespace kestrune
