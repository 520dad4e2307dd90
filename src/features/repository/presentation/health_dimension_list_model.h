#pragma once
// The repository screen's health dimension cards, one row each in the screen's order, and the
// evidence behind each score. New values change the rows in place, so a card keeps its unfolding
// while new scores arrive.

#include "platform/ui/value_list_model.h"

#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace kestrune {

struct HealthEvidenceRow {
    // "Commits: ".
    QString label;
    QString value;
    // "(recent)", or empty.
    QString detail;
    // positive, neutral or negative.
    QString impact;
};

// One dimension's evidence; a new list changes the rows by label.
class HealthEvidenceListModel : public ui::ValueListModel<HealthEvidenceRow> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by HealthDimensionListModel")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum Role { LabelRole = Qt::UserRole + 1, ValueRole, DetailRole, ImpactRole };

    using ui::ValueListModel<HealthEvidenceRow>::ValueListModel;

    QHash<int, QByteArray> roleNames() const override;

    void setRows(const QList<HealthEvidenceRow>& rows);

signals:
    void countChanged();

private:
    QVariant valueOf(const HealthEvidenceRow& row, int role) const override;
};

struct HealthDimensionRow {
    QString name;
    QString description;
    // A Material icon name.
    QString icon;
    bool loading = false;
    bool hasScore = false;
    double score = 0.0;
    QList<HealthEvidenceRow> evidence;
};

// A new list changes the rows by name; each row's evidence is a model of its own that stays with
// the row.
class HealthDimensionListModel : public ui::KeyedListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by RepositoryDetailViewModel")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum Role {
        NameRole = Qt::UserRole + 1,
        DescriptionRole,
        IconRole,
        LoadingRole,
        HasScoreRole,
        ScoreRole,
        // The row's HealthEvidenceListModel.
        EvidenceRole
    };

    using ui::KeyedListModel::KeyedListModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setRows(const QList<HealthDimensionRow>& rows);
    const HealthDimensionRow& row(int i) const { return rows_.at(i).values; }
    HealthEvidenceListModel* evidence(int i) const { return rows_.at(i).evidence; }

signals:
    void countChanged();

private:
    struct Row {
        HealthDimensionRow values;
        HealthEvidenceListModel* evidence = nullptr;
    };
    static QVariant valueOf(const Row& row, int role);

    QList<Row> rows_;
};

}  // namespace kestrune
