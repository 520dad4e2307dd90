#pragma once
// The rows of one section of the issue picker: title, reference and the text of the row's points
// field. A new list changes the rows by issue reference (owner/repo#number), so a row that stays
// keeps its delegate and a field being typed in keeps its focus, and a field's text follows its
// issue's points by the picker's rule.

#include "features/planning/presentation/dialogs/selected_issue.h"

#include "platform/ui/keyed_list_model.h"

#include <QList>
#include <QtQml/qqmlregistration.h>

namespace kestrune {

class SelectedIssueListModel : public ui::KeyedListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { TitleRole = Qt::UserRole + 1, ReferenceRole, PointsTextRole };

    explicit SelectedIssueListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return static_cast<int>(rows_.size()); }
    QList<SelectedIssue> issues() const;
    QString pointsText(int row) const { return row >= 0 && row < count() ? rows_.at(row).pointsText : QString(); }

    void setIssues(const QList<SelectedIssue>& issues);
    // What the user typed into a row's field, kept until its issue's points change otherwise.
    void setTypedPoints(int row, const QString& text);

signals:
    void countChanged();

private:
    struct Row {
        SelectedIssue issue;
        QString pointsText;
    };

    QList<Row> rows_;
};

}  // namespace kestrune
