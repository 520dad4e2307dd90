#include "platform/records/date_time.h"

#include <QHashFunctions>
#include <QTimeZone>

namespace kestrune::records {

namespace {
const QString kTextFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz");
const QString kIsoFormat = QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz");
}  // namespace

bool sameDateTime(const QDateTime& a, const QDateTime& b)
{
    if (a.isValid() != b.isValid())
        return false;
    if (!a.isValid())
        return true;
    // QDateTime's own == compares the instants; two local times with the same daylight-saving
    // state are compared by their stored values, where toMSecsSinceEpoch() would convert each
    // through the time-zone rules (with no TZ set, glibc then reads the zone file at every call).
    if (a.timeSpec() != b.timeSpec() || a != b)
        return false;
    switch (a.timeSpec()) {
    case Qt::OffsetFromUTC: return a.offsetFromUtc() == b.offsetFromUtc();
    case Qt::TimeZone: return a.timeZone() == b.timeZone();
    case Qt::LocalTime:
    case Qt::UTC: break;
    }
    return true;
}

size_t dateTimeHash(const QDateTime& value, size_t seed)
{
    if (!value.isValid())
        return qHash(QLatin1StringView("invalid date-time"), seed);
    return qHashMulti(seed, value.toMSecsSinceEpoch(), static_cast<int>(value.timeSpec()));
}

QString dateTimeText(const QDateTime& value)
{
    return value.toLocalTime().toString(kTextFormat);
}

QString dateTimeIso(const QDateTime& value)
{
    if (!value.isValid())
        return {};
    if (value.timeSpec() == Qt::UTC)
        return value.toString(kIsoFormat) + QLatin1Char('Z');
    return value.toLocalTime().toString(kIsoFormat);
}

std::optional<QDateTime> parseDateTimeIso(const QString& text)
{
    QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!parsed.isValid())
        return std::nullopt;
    return parsed;
}

}  // namespace kestrune::records
