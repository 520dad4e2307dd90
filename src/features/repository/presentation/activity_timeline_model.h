#pragma once
// The activity card of the repository screen: the state of the repository's activity summary and,
// once it is there, the three numbers, the 30 day cells of the strip and the last commit's age.

#include "features/repository/domain/activity_summary.h"
#include "platform/providers/async_value.h"
#include "platform/providers/container.h"
#include "platform/ui/property_notifier.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace kestrune {

class ActivityTimelineModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")
    Q_PROPERTY(State state READ state NOTIFY stateChanged)
    Q_PROPERTY(QString commits READ commits NOTIFY commitsChanged)
    Q_PROPERTY(QString authors READ authors NOTIFY authorsChanged)
    Q_PROPERTY(QString activeDays READ activeDays NOTIFY activeDaysChanged)
    Q_PROPERTY(QList<double> opacities READ opacities NOTIFY opacitiesChanged)
    Q_PROPERTY(QStringList tooltips READ tooltips NOTIFY tooltipsChanged)
    Q_PROPERTY(QString firstDay READ firstDay NOTIFY firstDayChanged)
    Q_PROPERTY(QString lastDay READ lastDay NOTIFY lastDayChanged)
    Q_PROPERTY(QString lastCommitText READ lastCommitText NOTIFY lastCommitTextChanged)
    Q_PROPERTY(QList<double> legendOpacities READ legendOpacities CONSTANT)

public:
    enum class State { Loading, Error, Data };
    Q_ENUM(State)

    // Follows repositoryActivitySummaryProvider of the repository.
    ActivityTimelineModel(ProviderContainer& container, const QString& repositoryId, QObject* parent = nullptr);
    // Shows what it is given (tests, screenshots).
    explicit ActivityTimelineModel(QObject* parent = nullptr);

    void show(const AsyncValue<ActivitySummary>& value, const QDateTime& now);

    State state() const { return state_; }
    QString commits() const { return commits_; }
    QString authors() const { return authors_; }
    QString activeDays() const { return activeDays_; }
    // Per cell, oldest first: 0 for the empty colour, else the fill's opacity.
    QList<double> opacities() const { return opacities_; }
    // "<n> commits on Mar 7".
    QStringList tooltips() const { return tooltips_; }
    QString firstDay() const { return firstDay_; }
    QString lastDay() const { return lastDay_; }
    // "Last commit: 3h ago", or empty without commits.
    QString lastCommitText() const { return lastCommitText_; }
    QList<double> legendOpacities() const { return {0.36, 0.52, 0.68, 0.84, 1.0}; }

signals:
    void stateChanged();
    void commitsChanged();
    void authorsChanged();
    void activeDaysChanged();
    void opacitiesChanged();
    void tooltipsChanged();
    void firstDayChanged();
    void lastDayChanged();
    void lastCommitTextChanged();

private:
    Subscription subscription_;
    State state_ = State::Loading;
    QString commits_, authors_, activeDays_;
    QList<double> opacities_;
    QStringList tooltips_;
    QString firstDay_, lastDay_, lastCommitText_;
    ui::PropertyNotifier notifier_{this};
};

}  // namespace kestrune
