/*
 * Turns a repository's activity summary into ready-made texts, cell opacities and tooltips. The
 * constructor with a container subscribes to the summary provider and also reads it once, and both
 * paths end in show, which rebuilds the fields and then publishes them together.
 */
#include "features/repository/presentation/activity_timeline_model.h"

#include "features/repository/presentation/repository_activity_providers.h"
#include "features/repository/presentation/repository_detail_texts.h"
#include "platform/base/clock.h"

namespace kestrune {

ActivityTimelineModel::ActivityTimelineModel(QObject* parent) : QObject(parent) {}

ActivityTimelineModel::ActivityTimelineModel(ProviderContainer& container, const QString& repositoryId, QObject* parent)
    : QObject(parent)
{
    const auto provider = repositoryActivitySummaryProvider(repositoryId);
    subscription_ =
        container.listen(provider, [this](const AsyncValue<ActivitySummary>& value) { show(value, clock::now()); });
    show(container.read(provider), clock::now());
}

void ActivityTimelineModel::show(const AsyncValue<ActivitySummary>& value, const QDateTime& now)
{
    // Cleared in every state, so a change from data to loading or error leaves no old cells
    // behind, while the number texts keep their last values.
    opacities_.clear();
    tooltips_.clear();
    lastCommitText_.clear();
    if (value.hasData()) {
        const ActivitySummary& summary = value.requireValue();
        state_ = State::Data;
        commits_ = QString::number(summary.commitCount());
        authors_ = QString::number(summary.authorCount());
        activeDays_ = QString::number(summary.activeDays());
        const QList<QDate> days = repository::stripDays(now);
        const int most = repository::maxDayCount(summary);
        // Opacity and tooltip are appended in the same pass, so index i means the same day in both
        // lists.
        for (const QDate& day : days) {
            const int count = repository::commitsOn(summary, day);
            opacities_.append(repository::cellOpacity(count, most));
            tooltips_.append(QString::number(count) + " commits on " + repository::shortDate(day));
        }
        // front and back need a non-empty list, so stripDays must return at least one day.
        firstDay_ = repository::shortDate(days.front());
        lastDay_ = repository::shortDate(days.back());
        if (summary.lastCommitAt())
            lastCommitText_ = "Last commit: " + repository::formatRelativeTime(*summary.lastCommitAt(), now);
    } else {
        state_ = value.hasError() ? State::Error : State::Loading;
    }
    notifier_.publish();
}

}  // namespace kestrune
