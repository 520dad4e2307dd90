#pragma once
// The repository screen: the repository of the route's id and its stored health, with the
// activity and ownership cards beside them. It reads only; its one action opens the repository
// on GitHub. When the repository's sync ends, what it shows is loaded again.

#include "features/repository/presentation/activity_timeline_model.h"
#include "features/repository/presentation/contributor_chart_model.h"
#include "features/scoring/data/scoring_service.h"
#include "features/workspace/domain/workspace.h"
#include "platform/providers/container.h"
#include "platform/providers/providers.h"
#include "platform/routing/router.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QVariantList>

#include <memory>
#include <optional>

namespace kestrune {

class RepositoryDetailViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString title READ title NOTIFY changed)
    // "loading", "error", "notFound" or "data".
    Q_PROPERTY(QString state READ state NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(bool canOpenOnGitHub READ canOpenOnGitHub NOTIFY changed)
    Q_PROPERTY(QString fullName READ fullName NOTIFY changed)
    Q_PROPERTY(QString url READ url NOTIFY changed)
    Q_PROPERTY(QString defaultBranch READ defaultBranch NOTIFY changed)
    Q_PROPERTY(QString syncedText READ syncedText NOTIFY changed)
    Q_PROPERTY(QString syncStatusText READ syncStatusText NOTIFY changed)
    Q_PROPERTY(QString syncStatusName READ syncStatusName NOTIFY changed)
    Q_PROPERTY(QString syncErrorText READ syncErrorText NOTIFY changed)
    // "loading", "none" or "data".
    Q_PROPERTY(QString healthState READ healthState NOTIFY changed)
    Q_PROPERTY(double overallScore READ overallScore NOTIFY changed)
    Q_PROPERTY(QString levelMessage READ levelMessage NOTIFY changed)
    Q_PROPERTY(QString lastCalculatedText READ lastCalculatedText NOTIFY changed)
    Q_PROPERTY(QVariantList dimensions READ dimensions NOTIFY changed)
    Q_PROPERTY(QObject* activity READ activity CONSTANT)
    Q_PROPERTY(QObject* contributors READ contributors CONSTANT)

public:
    RepositoryDetailViewModel(ProviderContainer& container, QString repositoryId, routing::Router* router,
                              QObject* parent = nullptr);
    // Shows what it is given (tests, screenshots); the cards are fed separately.
    explicit RepositoryDetailViewModel(QObject* parent = nullptr);
    ~RepositoryDetailViewModel() override;

    void show(const AsyncValue<std::optional<RepositoryEntity>>& repository,
              const AsyncValue<std::optional<RepositoryHealthSummary>>& health, const QDateTime& now);

    QString title() const;
    QString state() const;
    QString errorText() const;
    bool canOpenOnGitHub() const { return state() == QLatin1String("data"); }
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
    QString healthState() const;
    double overallScore() const;
    QString levelMessage() const;
    QString lastCalculatedText() const;
    // Four maps, activity, risk, structure, ownership: name, description, icon, loading, hasScore,
    // score, evidence (maps of label, value, detail, impact).
    QVariantList dimensions() const;
    ActivityTimelineModel* activityModel() { return activity_; }
    ContributorChartModel* contributorsModel() { return contributors_; }
    QObject* activity() { return activity_; }
    QObject* contributors() { return contributors_; }

    Q_INVOKABLE void back();
    Q_INVOKABLE void openOnGitHub();

signals:
    void changed();

private:
    void refresh();

    ProviderContainer* container_ = nullptr;
    QString repositoryId_;
    QPointer<routing::Router> router_;
    AsyncValue<std::optional<RepositoryEntity>> repository_ = AsyncValue<std::optional<RepositoryEntity>>::loading();
    AsyncValue<std::optional<RepositoryHealthSummary>> health_ =
        AsyncValue<std::optional<RepositoryHealthSummary>>::loading();
    QDateTime now_;
    std::optional<SyncStatus> lastSeenStatus_;
    QHash<QString, QString> syncFailures_;
    Subscription repositorySubscription_, healthSubscription_, syncSubscription_, failuresSubscription_;
    ActivityTimelineModel* activity_;
    ContributorChartModel* contributors_;
};

}  // namespace kestrune
