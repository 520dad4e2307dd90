#pragma once
// The team tab's members as a list model, one row per member in the loaded order; a reload
// changes the rows by member id (added, removed, moved, or told which roles changed) so the list
// keeps its scroll position.

#include "features/planning/domain/team_member.h"

#include "platform/ui/keyed_list_model.h"

#include <QList>
#include <QtQml/qqmlregistration.h>

namespace kestrune {

class TeamMemberListModel : public ui::KeyedListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { TitleRole = Qt::UserRole + 1, SubtitleRole, InitialRole, AvatarUrlRole, ActiveRole, MemberIdRole };

    using ui::KeyedListModel::KeyedListModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return static_cast<int>(members_.size()); }
    const QList<TeamMemberEntity>& members() const { return members_; }
    void setMembers(const QList<TeamMemberEntity>& members);

signals:
    void countChanged();

private:
    static QVariant valueOf(const TeamMemberEntity& member, int role);

    QList<TeamMemberEntity> members_;
};

}  // namespace kestrune
