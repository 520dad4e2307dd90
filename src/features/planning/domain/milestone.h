#pragma once
// Milestones: their records, what is derived from them (points, progress, dates, scope change and
// predictions), and the priority order of a list of them.

#include "features/planning/domain/milestone.g.h"

#include <QList>

namespace kestrune {

namespace MilestoneListExtension {

// A new list in priority order: by commit date, then (for milestones without one) by target date,
// then (with neither) by title in UTF-16 code-unit order. Milestones with a date come before those
// without.
QList<MilestoneEntity> sortedByPriority(const QList<MilestoneEntity>& milestones);

}  // namespace MilestoneListExtension

}  // namespace kestrune
