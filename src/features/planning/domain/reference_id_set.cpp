/*
 * Writes a set of ids as text such as {a, b}, sorting a list copy first because QSet has no fixed
 * iteration order.
 */
#include "features/planning/domain/reference_id_set.h"

#include <QStringList>

#include <algorithm>

namespace kestrune::records {

QString text(const ReferenceIdSet& ids)
{
    QStringList sorted(ids.begin(), ids.end());
    std::sort(sorted.begin(), sorted.end());
    return QLatin1Char('{') + sorted.join(QStringLiteral(", ")) + QLatin1Char('}');
}

}  // namespace kestrune::records
