#pragma once
// The rows under the ownership card's bar: the five largest contributors and the others, each with
// its contributions, share and segment colour. A new list changes the rows by name.

#include "platform/ui/value_list_model.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace kestrune {

struct ContributorRow {
    QString name;
    QString contributions;
    // "16.7%".
    QString percentage;
    QColor color;
};

class ContributorRowListModel : public ui::ValueListModel<ContributorRow> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by ContributorChartModel")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum Role { NameRole = Qt::UserRole + 1, ContributionsRole, PercentageRole, ColorRole };

    using ui::ValueListModel<ContributorRow>::ValueListModel;

    QHash<int, QByteArray> roleNames() const override;

    void setRows(const QList<ContributorRow>& rows);

signals:
    void countChanged();

private:
    QVariant valueOf(const ContributorRow& row, int role) const override;
};

}  // namespace kestrune
