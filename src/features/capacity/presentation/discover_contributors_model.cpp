/*
 * Turns discovered contributors into selectable rows and a chosen list. The constructor drops
 * those already on the team and works out each remaining row's texts; afterwards only the
 * selection set and the rows' flags change. setSelected, selectAll and selectNone alter that set
 * and finish in publishSelection, which copies it into the rows and then signals. result reads the
 * set back against the kept contributors. The login exactly as given is the key throughout, except
 * in the lower-cased team check.
 */
#include "features/capacity/presentation/discover_contributors_model.h"

#include "features/capacity/presentation/capacity_texts.h"
#include "features/planning/data/capacity_service.h"
#include "platform/base/single_line.h"
#include "platform/ui/external_links.h"

#include <QUrl>

namespace kestrune {

namespace {

// Reads back the names confidenceName writes. The match is case-sensitive, so "High" or an empty
// name ends up as low.
FteConfidence confidenceNamed(const QString& name)
{
    if (name == QLatin1String("high"))
        return FteConfidence::high;
    if (name == QLatin1String("medium"))
        return FteConfidence::medium;
    return FteConfidence::low;
}

QString confidenceName(FteConfidence confidence)
{
    switch (confidence) {
    case FteConfidence::high: return QStringLiteral("high");
    case FteConfidence::medium: return QStringLiteral("medium");
    case FteConfidence::low: return QStringLiteral("low");
    }
    return QStringLiteral("low");
}

}  // namespace

DiscoverContributorsModel::DiscoverContributorsModel(const QList<ContributorInfo>& contributors,
                                                     const QSet<QString>& teamLogins, QObject* parent)
    : QObject(parent)
{
    QList<DiscoveredContributorRow> rows;
    for (const ContributorInfo& c : contributors) {
        // The team set is lower-cased, so the lookup must be too: "Ada" is left out when the team
        // holds "ada".
        if (teamLogins.contains(c.login().toLower()))
            continue;
        newContributors_.append(c);
        // Matches the row's default of selected = true, so the first rows agree with the set
        // without a publishSelection.
        selected_.insert(c.login());
        const ContributorFteEstimate estimate = CapacityService::estimateFteFromActivity(c);
        // A missing avatar becomes an empty URL, and a refused one becomes an empty string in the
        // row.
        const QUrl avatar(c.avatarUrl().value_or(QString()));
        rows.append({.login = c.login(),
                     .title = singleLine(c.login()),
                     .initial = c.login().isEmpty() ? QString() : c.login().left(1).toUpper(),
                     .avatarUrl = ui::isSafeOutsideUrl(avatar) ? avatar.toString() : QString(),
                     .activity = capacity::activityCountsText(c),
                     .fte = "Est. FTE: " + estimate.ftePercent(),
                     .confidence = confidenceName(estimate.confidence()),
                     .confidenceText = capacity::confidenceText(estimate.confidence())});
    }
    rows_.setRows(rows);
}

QString DiscoverContributorsModel::foundText() const
{
    return capacity::contributorsFoundText(newContributors_.size());
}

QString DiscoverContributorsModel::addText() const
{
    return capacity::addMembersText(selected_.size());
}

void DiscoverContributorsModel::setSelected(const QString& login, bool selected)
{
    const bool had = selected_.contains(login);
    // An unchanged state returns before the rows are rebuilt or the signal is sent.
    if (had == selected)
        return;
    if (selected)
        selected_.insert(login);
    else
        selected_.remove(login);
    publishSelection();
}

void DiscoverContributorsModel::selectAll()
{
    for (const ContributorInfo& c : newContributors_)
        selected_.insert(c.login());
    publishSelection();
}

void DiscoverContributorsModel::selectNone()
{
    selected_.clear();
    publishSelection();
}

void DiscoverContributorsModel::publishSelection()
{
    // rows() gives a const reference, so the flags are set on a copy that goes back through
    // setRows.
    QList<DiscoveredContributorRow> rows = rows_.rows();
    for (DiscoveredContributorRow& row : rows)
        row.selected = selected_.contains(row.login);
    // The rows go first, so a handler of selectionChanged finds them in step with addText and
    // canAdd.
    rows_.setRows(rows);
    emit selectionChanged();
}

QColor DiscoverContributorsModel::badgeBackground(const QString& confidence, bool dark) const
{
    return capacity::confidenceBackground(confidenceNamed(confidence), dark);
}

QColor DiscoverContributorsModel::badgeForeground(const QString& confidence, bool dark) const
{
    return capacity::confidenceForeground(confidenceNamed(confidence), dark);
}

QList<ContributorInfo> DiscoverContributorsModel::result() const
{
    // Walks the kept list rather than the set, because a QSet has no dependable order.
    QList<ContributorInfo> chosen;
    for (const ContributorInfo& c : newContributors_)
        if (selected_.contains(c.login()))
            chosen.append(c);
    return chosen;
}

}  // namespace kestrune
