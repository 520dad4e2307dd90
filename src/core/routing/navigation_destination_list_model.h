#pragma once
// The destinations of a navigation bar as list rows: label, icon (unselected) and selectedIcon,
// the icons named as glyphs of the QML singleton Icons. Fixed once made.

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace kestrune {

struct NavigationDestination {
    QString label;
    QString icon;
    QString selectedIcon;
};

class NavigationDestinationListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application shell")

public:
    enum Role { LabelRole = Qt::UserRole + 1, IconRole, SelectedIconRole };

    explicit NavigationDestinationListModel(QList<NavigationDestination> destinations, QObject* parent = nullptr);

    const QList<NavigationDestination>& destinations() const { return destinations_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<NavigationDestination> destinations_;
};

}  // namespace kestrune
