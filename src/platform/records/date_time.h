#pragma once
// Date-times in records: equality that also tells local from UTC (QDateTime == compares the instant
// only), a hash to match, and the text and ISO-8601 forms used by text forms and JSON.

#include <QDateTime>
#include <QString>

#include <cstddef>
#include <optional>

namespace kestrune::records {

// Same instant and same time spec (and the same offset for fixed-offset values).
bool sameDateTime(const QDateTime& a, const QDateTime& b);
size_t dateTimeHash(const QDateTime& value, size_t seed = 0);

// "yyyy-MM-dd HH:mm:ss.zzz" in local time.
QString dateTimeText(const QDateTime& value);

// "yyyy-MM-ddTHH:mm:ss.zzz" in local time, or the UTC fields followed by "Z" for a UTC value.
// Empty for an invalid date-time.
QString dateTimeIso(const QDateTime& value);

// Reads the ISO-8601 forms above (also without milliseconds, or with an offset); nothing when the
// text is not such a date-time.
std::optional<QDateTime> parseDateTimeIso(const QString& text);

}  // namespace kestrune::records
