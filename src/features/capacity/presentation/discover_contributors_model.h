#pragma once
// The contributor discovery dialog: the discovered contributors not yet on the team, which of them
// are selected (all at first), the texts of its rows and buttons, and the list it closes with.

#include "features/capacity/presentation/discovered_contributor_list_model.h"
#include "features/planning/domain/contributor_info.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace kestrune {

class DiscoverContributorsModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(bool hasNewContributors READ hasNewContributors CONSTANT)
    Q_PROPERTY(QString foundText READ foundText CONSTANT)
    Q_PROPERTY(QString allOnTeamText READ allOnTeamText CONSTANT)
    Q_PROPERTY(kestrune::DiscoveredContributorListModel* rows READ rows CONSTANT)
    Q_PROPERTY(QString addText READ addText NOTIFY selectionChanged)
    Q_PROPERTY(bool canAdd READ canAdd NOTIFY selectionChanged)

public:
    // `teamLogins` are the logins already on the team, lower-cased.
    DiscoverContributorsModel(const QList<ContributorInfo>& contributors, const QSet<QString>& teamLogins,
                              QObject* parent = nullptr);

    QString title() const { return QStringLiteral("Discovered Contributors"); }
    bool hasNewContributors() const { return !newContributors_.isEmpty(); }
    QString foundText() const;
    QString allOnTeamText() const { return QStringLiteral("All discovered contributors are already on the team!"); }
    // One row per new contributor, in their order, with whether it is selected.
    DiscoveredContributorListModel* rows() { return &rows_; }
    QString addText() const;
    bool canAdd() const { return !selected_.isEmpty(); }

    const QList<ContributorInfo>& newContributors() const { return newContributors_; }

    Q_INVOKABLE bool isSelected(const QString& login) const { return selected_.contains(login); }
    Q_INVOKABLE void setSelected(const QString& login, bool selected);
    Q_INVOKABLE void selectAll();
    Q_INVOKABLE void selectNone();
    // The badge colours of a confidence name ("high", "medium", "low") in the light or dark theme.
    Q_INVOKABLE QColor badgeBackground(const QString& confidence, bool dark) const;
    Q_INVOKABLE QColor badgeForeground(const QString& confidence, bool dark) const;

    // The selected new contributors in their order (what "Add" closes with).
    QList<ContributorInfo> result() const;

signals:
    void selectionChanged();

private:
    // Tells the rows whose selection changed, then the properties that follow the selection.
    void publishSelection();

    QList<ContributorInfo> newContributors_;
    QSet<QString> selected_;
    DiscoveredContributorListModel rows_;
};

}  // namespace kestrune
