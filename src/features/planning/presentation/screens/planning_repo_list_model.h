#pragma once
// The repositories of the planning set-up as a list model, one row per shown repository: its full
// name, whether it is private, whether it is the planning repository now and whether it is the
// one picked. Rows follow by full name, so a search or a pick changes rows in place and the list
// keeps its scroll position.

#include "platform/ui/keyed_list_model.h"

#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace kestrune {

struct PlanningRepoRow {
    QString fullName;
    bool isPrivate = false;
    bool current = false;
    bool selected = false;
};

class PlanningRepoListModel : public ui::KeyedListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")

public:
    enum Role { FullNameRole = Qt::UserRole + 1, IsPrivateRole, CurrentRole, SelectedRole };

    using ui::KeyedListModel::KeyedListModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<PlanningRepoRow>& rows() const { return rows_; }
    void setRows(const QList<PlanningRepoRow>& rows);

private:
    static QVariant valueOf(const PlanningRepoRow& row, int role);

    QList<PlanningRepoRow> rows_;
};

}  // namespace kestrune
