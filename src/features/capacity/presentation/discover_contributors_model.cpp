#include "features/capacity/presentation/discover_contributors_model.h"

#include "features/capacity/presentation/capacity_texts.h"
#include "features/planning/data/capacity_service.h"
#include "platform/base/single_line.h"
#include "platform/ui/external_links.h"

#include <QUrl>
#include <QVariantMap>

namespace kestrune {

namespace {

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
    for (const ContributorInfo& c : contributors) {
        if (teamLogins.contains(c.login().toLower()))
            continue;
        newContributors_.append(c);
        selected_.insert(c.login());
        const ContributorFteEstimate estimate = CapacityService::estimateFteFromActivity(c);
        const QUrl avatar(c.avatarUrl().value_or(QString()));
        QVariantMap row;
        row.insert("login", c.login());
        row.insert("title", singleLine(c.login()));
        row.insert("initial", c.login().isEmpty() ? QString() : c.login().left(1).toUpper());
        row.insert("avatarUrl", ui::isSafeOutsideUrl(avatar) ? avatar.toString() : QString());
        row.insert("activity", capacity::activityCountsText(c));
        row.insert("fte", "Est. FTE: " + estimate.ftePercent());
        row.insert("confidence", confidenceName(estimate.confidence()));
        row.insert("confidenceText", capacity::confidenceText(estimate.confidence()));
        rows_.append(row);
    }
}

QString DiscoverContributorsModel::foundText() const
{
    return capacity::contributorsFoundText(newContributors_.size());
}

QString DiscoverContributorsModel::addText() const
{
    return capacity::addMembersText(selected_.size());
}

QStringList DiscoverContributorsModel::selectedLoginList() const
{
    QStringList logins;
    for (const ContributorInfo& c : newContributors_)
        if (selected_.contains(c.login()))
            logins.append(c.login());
    return logins;
}

void DiscoverContributorsModel::setSelected(const QString& login, bool selected)
{
    const bool had = selected_.contains(login);
    if (had == selected)
        return;
    if (selected)
        selected_.insert(login);
    else
        selected_.remove(login);
    emit selectionChanged();
}

void DiscoverContributorsModel::selectAll()
{
    for (const ContributorInfo& c : newContributors_)
        selected_.insert(c.login());
    emit selectionChanged();
}

void DiscoverContributorsModel::selectNone()
{
    selected_.clear();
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
    QList<ContributorInfo> chosen;
    for (const ContributorInfo& c : newContributors_)
        if (selected_.contains(c.login()))
            chosen.append(c);
    return chosen;
}

}  // namespace kestrune
