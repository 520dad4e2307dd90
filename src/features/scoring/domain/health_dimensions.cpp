/*
 * Turns a score into a level: 0.7 is good, 0.69 medium, 0.39 poor.
 */
#include "features/scoring/domain/health_dimensions.h"

namespace kestrune {

HealthLevel HealthLevel::fromScore(double score)
{
    if (score >= 0.7)
        return good;
    if (score >= 0.4)
        return medium;
    return poor;
}

}  // namespace kestrune
