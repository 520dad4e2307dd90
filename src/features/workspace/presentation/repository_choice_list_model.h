#pragma once
// The repositories the workspace setup offers, in the order GitHub listed them, with the ticks.
// The ticks are GitHub ids and outlive a reload: an id ticked before stays ticked, and counts, even
// when the new list no longer has it. A reload changes the rows by GitHub id, so the list keeps its
// scroll position.

#include "platform/ui/keyed_list_model.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <nlohmann/json.hpp>

#include <optional>

namespace kestrune {

// What the screen reads of one of GitHub's repository objects.
struct RepositoryChoice {
    qint64 githubId = 0;
    QString name;
    QString fullName;
    QString htmlUrl;
    std::optional<QString> description;
    bool isPrivate = false;
    std::optional<QString> defaultBranch;
    nlohmann::ordered_json raw;

    // Null for an element that is not an object or has no whole-number "id": it cannot be ticked.
    static std::optional<RepositoryChoice> fromJson(const nlohmann::ordered_json& json);
};

class RepositoryChoiceListModel : public ui::KeyedListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum Role {
        NameRole = Qt::UserRole + 1,
        FullNameRole,
        DescriptionRole,
        HasDescriptionRole,
        IsPrivateRole,
        SelectedRole
    };

    using ui::KeyedListModel::KeyedListModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Takes the new rows, matched by GitHub id; the ticks stay.
    void setRows(const QList<RepositoryChoice>& rows);
    const QList<RepositoryChoice>& rows() const { return rows_; }
    // Ticks or unticks the row's repository; false for a row that does not exist.
    bool toggle(int row);
    bool isSelected(qint64 githubId) const { return selection_.contains(githubId); }
    int selectedCount() const { return int(selection_.size()); }

signals:
    void countChanged();
    void selectionChanged();

private:
    QVariant valueOf(const RepositoryChoice& row, int role) const;

    QList<RepositoryChoice> rows_;
    QSet<qint64> selection_;
};

}  // namespace kestrune
