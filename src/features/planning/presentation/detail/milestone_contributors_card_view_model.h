#pragma once
// The view model of MilestoneContributorsCard: who worked on the milestone's issues (the card's
// loading, error, empty and content forms), the builder and shadow counts, one row per
// contributor, and the open state of the contributor list. Colours are theme role names; the
// chips' opacities by the dark flag come from chipForeground and chipBackground.

#include "features/planning/domain/contributor_info.h"
#include "features/planning/presentation/widgets/map_list_model.h"
#include "platform/providers/container.h"
#include "platform/ui/property_notifier.h"

#include <QColor>
#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace kestrune {

namespace contributors_card {

struct Role {
    QString label;
    QString icon;
    QString color;
    QString tooltip;
};
Role roleOf(ContributorRole role);

// Two or more reviews of which more than half requested changes.
bool isBlocker(const ContributorInfo& contributor);
// round(ratio x 100), halves away from zero; 0 for a ratio that is not a number.
qint64 codePercent(double ratio);
QString ratioColor(double ratio);
// The avatar's letter: the login's first character in upper case, "?" for an empty login.
QString avatarLetter(const QString& login);

// login, avatarUrl (https only, else empty), letter, roleLabel, roleIcon, roleColor, roleTooltip,
// blocker, commitsText, noCommits, discussionsText, issuesText, ratio, percentText, ratioColor,
// ratioTooltip.
QVariantMap rowOf(const ContributorInfo& contributor);

// "1 builder", "3 builders".
QString buildersText(qsizetype builders);
// "No shadow" or "2 shadow".
QString shadowText(qsizetype shadows);

// `color` at 90 % (dark) or 80 % opacity, and at 20 % or 10 %, the alpha rounded to 8 bits.
QColor foregroundOf(const QColor& color, bool dark);
QColor backgroundOf(const QColor& color, bool dark);

}  // namespace contributors_card

class MilestoneContributorsCardViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")
    Q_PROPERTY(Form form READ form NOTIFY formChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
    Q_PROPERTY(bool expanded READ expanded NOTIFY expandedChanged)
    Q_PROPERTY(QString buildersText READ buildersText NOTIFY buildersTextChanged)
    Q_PROPERTY(QString shadowText READ shadowText NOTIFY shadowTextChanged)
    Q_PROPERTY(QString shadowIcon READ shadowIcon NOTIFY shadowIconChanged)
    Q_PROPERTY(QString shadowColor READ shadowColor NOTIFY shadowColorChanged)
    Q_PROPERTY(bool shadowBordered READ shadowBordered NOTIFY shadowBorderedChanged)
    // One row per contributor (contributors_card::rowOf).
    Q_PROPERTY(kestrune::MapListModel* rows READ rows CONSTANT)

public:
    enum class Form { Loading, Error, Empty, Content };
    Q_ENUM(Form)

    MilestoneContributorsCardViewModel(ProviderContainer& container, const QString& milestoneId,
                                       QObject* parent = nullptr);

    Form form() const;
    QString errorText() const;
    bool expanded() const { return expanded_; }
    qsizetype builders() const;
    qsizetype shadows() const;
    QString buildersText() const { return contributors_card::buildersText(builders()); }
    QString shadowText() const { return contributors_card::shadowText(shadows()); }
    QString shadowIcon() const;
    QString shadowColor() const;
    bool shadowBordered() const { return shadows() > 0; }
    MapListModel* rows() const { return rows_; }

    Q_INVOKABLE void toggle();
    Q_INVOKABLE QColor chipForeground(const QColor& color, bool dark) const;
    Q_INVOKABLE QColor chipBackground(const QColor& color, bool dark) const;

signals:
    void formChanged();
    void errorTextChanged();
    void expandedChanged();
    void buildersTextChanged();
    void shadowTextChanged();
    void shadowIconChanged();
    void shadowColorChanged();
    void shadowBorderedChanged();

private:
    void take(const AsyncValue<QList<ContributorInfo>>& value);
    QList<ContributorInfo> contributors() const;

    AsyncValue<QList<ContributorInfo>> value_ = AsyncValue<QList<ContributorInfo>>::loading();
    bool expanded_ = true;
    MapListModel* rows_;
    Subscription subscription_;
    ui::PropertyNotifier notifier_{this};
};

}  // namespace kestrune
