#pragma once
// The rows of the contributor discovery dialog, one per contributor not yet on the team, keyed by
// login: what each row shows, worked out once when the dialog is made, and whether it is selected.

#include "platform/ui/keyed_list_model.h"

#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace kestrune {

struct DiscoveredContributorRow {
    QString login;  // the selection's key
    QString title;  // the login on one line
    QString initial;
    QString avatarUrl;  // https only, else empty
    QString activity;
    QString fte;
    QString confidence;  // "high", "medium" or "low"
    QString confidenceText;
    bool selected = true;
};

class DiscoveredContributorListModel : public ui::KeyedListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the discovery dialog")

public:
    enum Role {
        LoginRole = Qt::UserRole + 1,
        TitleRole,
        InitialRole,
        AvatarUrlRole,
        ActivityRole,
        FteRole,
        ConfidenceRole,
        ConfidenceTextRole,
        SelectedRole
    };

    using ui::KeyedListModel::KeyedListModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<DiscoveredContributorRow>& rows() const { return rows_; }
    void setRows(const QList<DiscoveredContributorRow>& rows);

private:
    static QVariant valueOf(const DiscoveredContributorRow& row, int role);

    QList<DiscoveredContributorRow> rows_;
};

}  // namespace kestrune
