/*
 * Presents the team's members by role, working out each text from the entity when it is asked for
 * instead of storing it. setMembers takes a newly loaded list, matches it to the held one by
 * member id, and signals a changed count separately from the row changes.
 */
#include "features/capacity/presentation/team_member_list_model.h"

#include "features/capacity/presentation/capacity_texts.h"
#include "platform/ui/external_links.h"

#include <QUrl>

namespace kestrune {

int TeamMemberListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant TeamMemberListModel::data(const QModelIndex& index, int role) const
{
    // A row outside the current list gets an invalid QVariant, so at() is not called with a bad
    // position.
    if (!index.isValid() || index.row() < 0 || index.row() >= count())
        return {};
    return valueOf(members_.at(index.row()), role);
}

QVariant TeamMemberListModel::valueOf(const TeamMemberEntity& m, int role)
{
    switch (role) {
    case TitleRole: return capacity::memberTitle(m);
    case SubtitleRole: return capacity::memberSubtitle(m);
    case InitialRole: return capacity::memberInitial(m);
    case AvatarUrlRole: {
        // Only https images from outside data are loaded.
        const QUrl url(m.avatarUrl().value_or(QString()));
        // A missing or refused avatar gives an empty string, so this role holds a string in either
        // case.
        return ui::isSafeOutsideUrl(url) ? url.toString() : QString();
    }
    case ActiveRole: return m.isActive();
    case MemberIdRole: return m.id();
    default: return {};
    }
}

QHash<int, QByteArray> TeamMemberListModel::roleNames() const
{
    return {{TitleRole, "title"},         {SubtitleRole, "subtitle"}, {InitialRole, "initial"},
            {AvatarUrlRole, "avatarUrl"}, {ActiveRole, "isActive"},   {MemberIdRole, "memberId"}};
}

void TeamMemberListModel::setMembers(const QList<TeamMemberEntity>& members)
{
    // Taken first because updateItems changes members_. Three members replaced by three others
    // change the rows but emit no countChanged.
    const int before = count();
    updateItems(
        members_, members, [](const TeamMemberEntity& member) { return member.id(); }, valueOf);
    if (count() != before)
        emit countChanged();
}

}  // namespace kestrune
