#pragma once
// What the milestone issue parser reads from one issue: the milestone's fields, its issue lines
// and the problems found.

#include "features/planning/domain/parsed_milestone.g.h"
