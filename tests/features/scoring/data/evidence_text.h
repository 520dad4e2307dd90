#pragma once
// Evidence items as "label|value|detail|impact" lines, so a whole list compares in one assertion
// and prints readably when it does not.

#include "features/scoring/domain/health_dimensions.h"

#include <string>
#include <vector>

namespace kestrune::test {

inline std::vector<std::string> evidenceLines(const QList<ScoreEvidence>& items)
{
    std::vector<std::string> lines;
    for (const ScoreEvidence& item : items)
        lines.push_back(
            (item.label() + '|' + item.value() + '|' + item.detail().value_or("null") + '|' + item.impact().name())
                .toStdString());
    return lines;
}

inline std::vector<std::string> evidenceLines(const DimensionScore& score)
{
    return evidenceLines(score.evidence());
}

}  // namespace kestrune::test
