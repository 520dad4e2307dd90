#pragma once
// The rows of the settings screen's workspace switcher: each workspace in the list's order, whether
// it is the demo workspace and whether it is the current one. A new list changes the rows by
// workspace id: added, removed, moved, or told which of their roles changed.

#include "features/workspace/domain/workspace.h"

#include "platform/ui/keyed_list_model.h"

#include <QList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace kestrune {

class WorkspaceSwitcherListModel : public ui::KeyedListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum Role { NameRole = Qt::UserRole + 1, IsDemoRole, IsCurrentRole };

    using ui::KeyedListModel::KeyedListModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setWorkspaces(QList<WorkspaceEntity> workspaces, std::optional<QString> currentId);
    const QList<WorkspaceEntity>& workspaces() const { return workspaces_; }

signals:
    void countChanged();

private:
    static QVariant valueOf(const WorkspaceEntity& workspace, const std::optional<QString>& currentId, int role);

    QList<WorkspaceEntity> workspaces_;
    std::optional<QString> currentId_;
};

}  // namespace kestrune
