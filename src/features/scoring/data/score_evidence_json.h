#pragma once
// The stored text of a dimension's evidence (repository_scores.evidence): a compact JSON array with
// one object per item, keys "label", "value", "detail" (null when absent, always written) and
// "impact" (the EvidenceImpact name), in that order.

#include "features/scoring/domain/health_dimensions.h"

#include <QList>
#include <QString>

#include <optional>

namespace kestrune::ScoreEvidenceJson {

QString encode(const QList<ScoreEvidence>& evidence);

// The items of a stored text. A null text, or one that is not such an array in every element
// (not JSON, a missing or mistyped key, an unknown impact name), gives an empty list: stored
// evidence only explains a score and never makes reading the score fail.
QList<ScoreEvidence> decode(const std::optional<QString>& stored);

}  // namespace kestrune::ScoreEvidenceJson
