#pragma once
// The issues a milestone lists, and the filters and point sums over a list of them.

#include "features/planning/domain/issue_reference.g.h"

#include <QList>

namespace kestrune {

// Each filter returns a new list in the input order. A reference without points adds nothing to
// either point sum, whatever its state.
namespace IssueReferenceListExtension {

QList<IssueReferenceEntity> mustHave(const QList<IssueReferenceEntity>& references);
QList<IssueReferenceEntity> stretch(const QList<IssueReferenceEntity>& references);
// The closed ones; a reference not yet looked up counts as not closed.
QList<IssueReferenceEntity> completed(const QList<IssueReferenceEntity>& references);
QList<IssueReferenceEntity> blocked(const QList<IssueReferenceEntity>& references);
// Sum of the story points of the references that have points; 0 when none has.
qint64 totalPoints(const QList<IssueReferenceEntity>& references);
// Sum of the story points of the closed references that have points.
qint64 completedPoints(const QList<IssueReferenceEntity>& references);
// Closed references over all references; 0.0 for an empty list.
double progressByCount(const QList<IssueReferenceEntity>& references);
// Completed points over total points; progressByCount when the total is 0.
double progressByPoints(const QList<IssueReferenceEntity>& references);

}  // namespace IssueReferenceListExtension

}  // namespace kestrune
