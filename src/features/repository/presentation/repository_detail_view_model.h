#pragma once
// The repository screen: the repository of the route's id and its stored health, with the
// activity and ownership cards beside them. It reads only; its one action opens the repository
// on GitHub. When the repository's sync ends, what it shows is loaded again.

#include "features/repository/presentation/activity_timeline_model.h"
#include "features/repository/presentation/contributor_chart_model.h"
#include "features/repository/presentation/health_dimension_list_model.h"
#include "features/scoring/data/scoring_service.h"
#include "features/sync/presentation/repository_sync_failures.h"
#include "features/workspace/domain/workspace.h"
#include "platform/providers/container.h"
#include "platform/providers/providers.h"
#include "platform/routing/router.h"
#include "platform/ui/property_notifier.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

namespace kestrune {

class RepositoryDetailViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")
    // Its two state enumerations share value names: QML reads them by enumeration.
    Q_CLASSINFO("RegisterEnumClassesUnscoped", "false")
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)
    Q_PROPERTY(State state READ state NOTIFY stateChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
    Q_PROPERTY(bool canOpenOnGitHub READ canOpenOnGitHub NOTIFY canOpenOnGitHubChanged)
    Q_PROPERTY(QString fullName READ fullName NOTIFY fullNameChanged)
    Q_PROPERTY(QString url READ url NOTIFY urlChanged)
    Q_PROPERTY(QString defaultBranch READ defaultBranch NOTIFY defaultBranchChanged)
    Q_PROPERTY(QString syncedText READ syncedText NOTIFY syncedTextChanged)
    Q_PROPERTY(QString syncStatusText READ syncStatusText NOTIFY syncStatusTextChanged)
    Q_PROPERTY(QString syncStatusName READ syncStatusName NOTIFY syncStatusNameChanged)
    Q_PROPERTY(QString syncErrorText READ syncErrorText NOTIFY syncErrorTextChanged)
    // The error's own text under the plain words, to be copied into a report; "" when there is none.
    Q_PROPERTY(QString syncErrorDetails READ syncErrorDetails NOTIFY syncErrorTextChanged)
    Q_PROPERTY(HealthState healthState READ healthState NOTIFY healthStateChanged)
    Q_PROPERTY(double overallScore READ overallScore NOTIFY overallScoreChanged)
    Q_PROPERTY(QString levelMessage READ levelMessage NOTIFY levelMessageChanged)
    Q_PROPERTY(QString lastCalculatedText READ lastCalculatedText NOTIFY lastCalculatedTextChanged)
    // Always the four dimensions.
    Q_PROPERTY(kestrune::HealthDimensionListModel* dimensions READ dimensions CONSTANT)
    Q_PROPERTY(kestrune::ActivityTimelineModel* activity READ activity CONSTANT)
    Q_PROPERTY(kestrune::ContributorChartModel* contributors READ contributors CONSTANT)

public:
    enum class State { Loading, Error, NotFound, Data };
    Q_ENUM(State)

    // None: no scores yet.
    enum class HealthState { Loading, None, Data };
    Q_ENUM(HealthState)

    RepositoryDetailViewModel(ProviderContainer& container, QString repositoryId, routing::Router* router,
                              QObject* parent = nullptr);
    // Shows what it is given (tests, screenshots); the cards are fed separately.
    explicit RepositoryDetailViewModel(QObject* parent = nullptr);
    ~RepositoryDetailViewModel() override;

    void show(const AsyncValue<std::optional<RepositoryEntity>>& repository,
              const AsyncValue<std::optional<RepositoryHealthSummary>>& health, const QDateTime& now);

    QString title() const;
    State state() const;
    QString errorText() const;
    bool canOpenOnGitHub() const { return state() == State::Data; }
    QString fullName() const;
    QString url() const;
    QString defaultBranch() const;
    // "Synced yesterday", or empty without a last sync.
    QString syncedText() const;
    QString syncStatusText() const;
    // pending, syncing, synced or error.
    QString syncStatusName() const;
    // Why the last sync failed, while the status is error and the reason is known; else empty.
    QString syncErrorText() const;
    QString syncErrorDetails() const;
    HealthState healthState() const;
    double overallScore() const;
    QString levelMessage() const;
    QString lastCalculatedText() const;
    // Activity, risk, structure, ownership.
    HealthDimensionListModel* dimensions() const { return dimensions_; }
    ActivityTimelineModel* activity() const { return activity_; }
    ContributorChartModel* contributors() const { return contributors_; }

    Q_INVOKABLE void back();
    Q_INVOKABLE void openOnGitHub();

signals:
    void titleChanged();
    void stateChanged();
    void errorTextChanged();
    void canOpenOnGitHubChanged();
    void fullNameChanged();
    void urlChanged();
    void defaultBranchChanged();
    void syncedTextChanged();
    void syncStatusTextChanged();
    void syncStatusNameChanged();
    void syncErrorTextChanged();
    void healthStateChanged();
    void overallScoreChanged();
    void levelMessageChanged();
    void lastCalculatedTextChanged();

private:
    void refresh();
    // The dimension rows follow, then the properties are told.
    void publish();
    QList<HealthDimensionRow> dimensionRows() const;

    ProviderContainer* container_ = nullptr;
    QString repositoryId_;
    QPointer<routing::Router> router_;
    AsyncValue<std::optional<RepositoryEntity>> repository_ = AsyncValue<std::optional<RepositoryEntity>>::loading();
    AsyncValue<std::optional<RepositoryHealthSummary>> health_ =
        AsyncValue<std::optional<RepositoryHealthSummary>>::loading();
    QDateTime now_;
    std::optional<SyncStatus> lastSeenStatus_;
    RepositorySyncFailures syncFailures_;
    Subscription repositorySubscription_, healthSubscription_, syncSubscription_, failuresSubscription_;
    ActivityTimelineModel* activity_;
    ContributorChartModel* contributors_;
    HealthDimensionListModel* dimensions_;
    ui::PropertyNotifier notifier_{this};
};

}  // namespace kestrune
