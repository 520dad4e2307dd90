#pragma once
// The families of one repository's values that are loaded once and must be loaded again after
// the workspace sync has worked on that repository (its scores, commits and contributors are then
// new). Such a family joins where it is declared, by naming the group after its body; the sync
// invalidates the repository's member of each.

#include "platform/providers/family_group.h"

namespace kestrune {

inline const FamilyGroup followsRepositorySync{"followsRepositorySync"};

}  // namespace kestrune
