#pragma once
// Velocity of finished iterations, the working-day count it rests on, and figures over a list of
// iterations.

#include "features/planning/domain/velocity.g.h"

#include <QList>

namespace kestrune {

namespace VelocitySnapshotListExtension {

// A new list ordered by start date, earliest first; equal starts keep their input order.
QList<VelocitySnapshotEntity> sortedByDate(const QList<VelocitySnapshotEntity>& snapshots);
// The last n of sortedByDate, still earliest first; all of them when n is at least the length,
// none when n is 0 or less.
QList<VelocitySnapshotEntity> recent(const QList<VelocitySnapshotEntity>& snapshots, qint64 n);
// Mean velocity; 0.0 for an empty list.
double averageVelocity(const QList<VelocitySnapshotEntity>& snapshots);
// The three latest by start date fell strictly one after another; false with fewer than three.
bool isVelocityDeclining(const QList<VelocitySnapshotEntity>& snapshots);
// +1, 0 or -1: how the latest velocity compares with the one before it; changes under 0.1 and
// lists of fewer than two give 0.
int trendDirection(const QList<VelocitySnapshotEntity>& snapshots);

}  // namespace VelocitySnapshotListExtension

}  // namespace kestrune
