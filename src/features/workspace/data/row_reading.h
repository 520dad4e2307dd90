#pragma once
// Reading database rows as records, for the features' repositories: a whole list of rows through
// one row-to-record conversion (in the rows' order).

#include <QList>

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

}  // namespace kestrune
