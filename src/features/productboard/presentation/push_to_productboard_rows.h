#pragma once
// The lists of the push to Productboard dialog: the parent features and the statuses to choose
// from, the milestones to push with their ticks, and the results of a push. A new list changes the
// rows by key, so an open list and the ticks' focus stay.

#include "platform/ui/value_list_model.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace kestrune {

struct FeatureChoice {
    QString id;
    QString name;
    int depth = 0;
    bool isRoot = false;
    // "in " + the parent's name, or empty.
    QString parentText;
};

// The workspace's Productboard features in tree order, by id.
class FeatureChoiceListModel : public ui::ValueListModel<FeatureChoice> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by PushToProductboardViewModel")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum Role { IdRole = Qt::UserRole + 1, NameRole, DepthRole, IsRootRole, ParentTextRole };

    using ui::ValueListModel<FeatureChoice>::ValueListModel;

    QHash<int, QByteArray> roleNames() const override;

    void setRows(const QList<FeatureChoice>& rows);

signals:
    void countChanged();

private:
    QVariant valueOf(const FeatureChoice& row, int role) const override;
};

struct StatusChoice {
    QString id;
    QString name;
    QColor color;
};

// The workspace's Productboard statuses, by id.
class StatusChoiceListModel : public ui::ValueListModel<StatusChoice> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by PushToProductboardViewModel")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum Role { IdRole = Qt::UserRole + 1, NameRole, ColorRole };

    using ui::ValueListModel<StatusChoice>::ValueListModel;

    QHash<int, QByteArray> roleNames() const override;

    void setRows(const QList<StatusChoice>& rows);

signals:
    void countChanged();

private:
    QVariant valueOf(const StatusChoice& row, int role) const override;
};

struct MilestonePushRow {
    QString id;
    QString title;
    bool ticked = false;
    // Already linked to a Productboard feature: pushing updates it.
    bool linked = false;
    // "Update existing" or "Create new".
    QString actionText;
    QColor color;
};

// The milestones to push in the order given, by milestone id.
class MilestonePushListModel : public ui::ValueListModel<MilestonePushRow> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by PushToProductboardViewModel")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum Role { IdRole = Qt::UserRole + 1, TitleRole, TickedRole, LinkedRole, ActionTextRole, ColorRole };

    using ui::ValueListModel<MilestonePushRow>::ValueListModel;

    QHash<int, QByteArray> roleNames() const override;

    void setRows(const QList<MilestonePushRow>& rows);

signals:
    void countChanged();

private:
    QVariant valueOf(const MilestonePushRow& row, int role) const override;
};

struct PushResultRow {
    // The row's place in push order, its key.
    int order = 0;
    QString title;
    bool success = false;
    // "Created", "Updated" or the failure in plain words.
    QString text;
    // The failure's own text, or empty.
    QString details;
};

// One result per pushed milestone, in push order.
class PushResultListModel : public ui::ValueListModel<PushResultRow> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by PushToProductboardViewModel")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum Role { TitleRole = Qt::UserRole + 1, SuccessRole, TextRole, DetailsRole };

    using ui::ValueListModel<PushResultRow>::ValueListModel;

    QHash<int, QByteArray> roleNames() const override;

    void setRows(const QList<PushResultRow>& rows);

signals:
    void countChanged();

private:
    QVariant valueOf(const PushResultRow& row, int role) const override;
};

}  // namespace kestrune
