/*
 * A value type for one picked issue: changes give a new value, and the texts are built from owner,
 * repository and number on demand.
 */
#include "features/planning/presentation/dialogs/selected_issue.h"

#include <QHashFunctions>

namespace kestrune {

SelectedIssue SelectedIssue::withPoints(std::optional<qint64> points) const
{
    return SelectedIssue(owner_, repo_, number_, title_, points);
}

QString SelectedIssue::reference() const
{
    return owner_ + QLatin1Char('/') + repo_ + QLatin1Char('#') + QString::number(number_);
}

QString SelectedIssue::toMarkdown() const
{
    // With 3 points the line reads "- acme/app#12 (3pts)"; with 0 or no points it ends after the
    // number.
    QString line = QStringLiteral("- ") + reference();
    if (points_ && *points_ >= 1)
        line += QStringLiteral(" (") + QString::number(*points_) + QStringLiteral("pts)");
    return line;
}

// Must hash just the fields operator== compares; adding title or points would give equal issues
// different hashes.
size_t qHash(const SelectedIssue& issue, size_t seed) noexcept
{
    return qHashMulti(seed, issue.owner(), issue.repo(), issue.number());
}

}  // namespace kestrune
