#pragma once
// The repositories whose last sync failed, as the cockpit's failure card lists them: the
// repository's full name, the reason in plain words (empty when it is not known, after a restart)
// and the error's own text. The rows follow by repository id.

#include "platform/ui/keyed_list_model.h"

#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace kestrune {

struct SyncFailureRow {
    QString repositoryId;
    QString name;
    QString reason;
    QString details;
};

class SyncFailureListModel : public ui::KeyedListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the cockpit")

public:
    enum Role { NameRole = Qt::UserRole + 1, ReasonRole, DetailsRole };

    using ui::KeyedListModel::KeyedListModel;

    void setRows(const QList<SyncFailureRow>& rows);
    const QList<SyncFailureRow>& rows() const { return rows_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    static QVariant valueOf(const SyncFailureRow& row, int role);

    QList<SyncFailureRow> rows_;
};

}  // namespace kestrune
