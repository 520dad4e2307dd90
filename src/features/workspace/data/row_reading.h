#pragma once
// Reading database rows as records, for the features' repositories: a whole list of rows through
// one row-to-record conversion (in the rows' order), and a stored instant as local time.

#include <QDateTime>
#include <QList>

#include <optional>
#include <vector>

namespace kestrune {

template <typename Row, typename Entity>
QList<Entity> recordsOf(const std::vector<Row>& rows, Entity (*map)(const Row&))
{
    QList<Entity> out;
    out.reserve(static_cast<qsizetype>(rows.size()));
    for (const Row& row : rows)
        out.append(map(row));
    return out;
}

// Milliseconds since the epoch as stored, or none.
inline std::optional<QDateTime> localTimeOf(const std::optional<qint64>& msecs)
{
    if (!msecs)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(*msecs);
}

}  // namespace kestrune
