#pragma once
// The set of issue reference ids a contributor touched, and its text form for records (ids sorted,
// so equal sets read alike whatever order they were filled in).

#include <QSet>
#include <QString>

namespace kestrune {

using ReferenceIdSet = QSet<QString>;

namespace records {
QString text(const ReferenceIdSet& ids);
}  // namespace records

}  // namespace kestrune
