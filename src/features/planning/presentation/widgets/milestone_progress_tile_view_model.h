#pragma once
// The view model of MilestoneProgressTile (and of the MilestoneProgressRing inside it): everything
// the tile shows of one milestone, worked out when it is made, and the tap action. Its compact
// capacity indicator has a view model of its own (shared with the indicator's item), present only
// when the milestone has a commit date.

#include "features/planning/domain/milestone.h"
#include "features/planning/presentation/widgets/milestone_capacity_view_model.h"
#include "features/planning/presentation/widgets/milestone_tile_texts.h"
#include "platform/providers/container.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

namespace kestrune {

class MilestoneProgressTileViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")
    Q_PROPERTY(QString milestoneId READ milestoneId CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(double progress READ progress CONSTANT)
    Q_PROPERTY(QString progressLabel READ progressLabel CONSTANT)
    Q_PROPERTY(QString ringColor READ ringColor CONSTANT)
    // The border and the banner.
    Q_PROPERTY(Alert alert READ alert CONSTANT)
    Q_PROPERTY(QString bannerText READ bannerText CONSTANT)
    Q_PROPERTY(QString dateText READ dateText CONSTANT)
    Q_PROPERTY(QString dateColor READ dateColor CONSTANT)
    Q_PROPERTY(QString commitDateText READ commitDateText CONSTANT)
    Q_PROPERTY(QString mustText READ mustText CONSTANT)
    Q_PROPERTY(QString pointsText READ pointsText CONSTANT)
    // A number to QML, which knows no 64-bit integer type.
    Q_PROPERTY(double blockedCount READ blockedCount CONSTANT)
    Q_PROPERTY(bool showBlocked READ showBlocked CONSTANT)
    Q_PROPERTY(bool showCreep READ showCreep CONSTANT)
    Q_PROPERTY(QString creepText READ creepText CONSTANT)
    Q_PROPERTY(QString creepPalette READ creepPalette CONSTANT)
    Q_PROPERTY(bool showReduction READ showReduction CONSTANT)
    Q_PROPERTY(QString reductionText READ reductionText CONSTANT)
    // The tile's name to a screen reader.
    Q_PROPERTY(QString summary READ summary CONSTANT)
    Q_PROPERTY(kestrune::MilestoneCapacityViewModel* capacity READ capacity CONSTANT)

public:
    enum class Alert { None, Warning, Critical };
    Q_ENUM(Alert)

    // Without a container there is no capacity indicator (a gallery, a test of the texts).
    MilestoneProgressTileViewModel(const MilestoneEntity& milestone, ProviderContainer* container,
                                   std::function<void()> onTap, QObject* parent = nullptr);

    const MilestoneEntity& milestone() const { return milestone_; }
    QString milestoneId() const { return milestone_.id(); }
    QString title() const { return milestone_tile::shownTitle(milestone_); }
    double progress() const { return progress_; }
    QString progressLabel() const;
    QString ringColor() const;
    Alert alert() const { return alert_; }
    QString bannerText() const { return bannerText_; }
    QString dateText() const { return dateText_; }
    QString dateColor() const { return dateColor_; }
    QString commitDateText() const { return commitDateText_; }
    QString mustText() const { return mustText_; }
    QString pointsText() const { return pointsText_; }
    qint64 blockedCount() const { return milestone_.blockedCount(); }
    bool showBlocked() const { return blockedCount() > 0; }
    bool showCreep() const { return creepShown_; }
    QString creepText() const { return creepText_; }
    QString creepPalette() const { return creepPalette_; }
    bool showReduction() const { return reductionShown_; }
    QString reductionText() const { return reductionText_; }
    QString summary() const { return milestone_tile::summary(milestone_, dateText_); }
    MilestoneCapacityViewModel* capacity() const { return capacity_.get(); }

    // The theme roles of a scope badge's text and fill.
    Q_INVOKABLE QString badgeForeground(const QString& palette) const;
    Q_INVOKABLE QString badgeBackground(const QString& palette) const;
    Q_INVOKABLE void tap();

private:
    MilestoneEntity milestone_;
    std::function<void()> onTap_;
    double progress_;
    Alert alert_ = Alert::None;
    QString bannerText_, dateText_, dateColor_, commitDateText_, mustText_, pointsText_;
    bool creepShown_ = false, reductionShown_ = false;
    QString creepText_, creepPalette_, reductionText_;
    std::shared_ptr<MilestoneCapacityViewModel> capacity_;
};

}  // namespace kestrune
