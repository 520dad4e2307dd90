#pragma once
// The rows of the settings screen's workspace switcher: each workspace in the list's order, whether
// it is the demo workspace and whether it is the current one. Rows change in place when only the
// names or the current one change.

#include "features/workspace/domain/workspace.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace kestrune {

class WorkspaceSwitcherListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum Role { NameRole = Qt::UserRole + 1, IsDemoRole, IsCurrentRole };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setWorkspaces(QList<WorkspaceEntity> workspaces, std::optional<QString> currentId);
    const QList<WorkspaceEntity>& workspaces() const { return workspaces_; }

signals:
    void countChanged();

private:
    QList<WorkspaceEntity> workspaces_;
    std::optional<QString> currentId_;
};

}  // namespace kestrune
