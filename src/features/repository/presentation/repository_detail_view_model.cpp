/*
 * Holds the latest repository, health summary and sync failures of one repository and derives the
 * screen's texts and states from them on demand. Values arrive through container subscriptions, or
 * through show() with an explicit time, and both ways end in publish(), which updates the
 * dimension rows and then notifies. The getters keep nothing of their own: they go through state()
 * or healthState() first, because the stored values may be loading, failed or empty. Relative
 * times are measured against the stored now_, so the texts of one publish agree with each other.
 */
#include "features/repository/presentation/repository_detail_view_model.h"

#include "core/network/failure_text.h"
#include "features/repository/presentation/repository_activity_providers.h"
#include "features/repository/presentation/repository_detail_texts.h"
#include "features/scoring/presentation/health_provider.h"
#include "features/sync/presentation/repository_sync_failures.h"
#include "features/workspace/presentation/workspace_providers.h"
#include "platform/base/clock.h"
#include "platform/ui/external_links.h"
#include "platform/ui/url_opener.h"

#include <QUrl>

namespace kestrune {

namespace {

// The repository of an id, or none.
const Family<FutureProvider<std::optional<RepositoryEntity>>> _repositoryProvider{
    "_repositoryProvider", [](Ref ref, QString id) -> QCoro::Task<std::optional<RepositoryEntity>> {
        std::shared_ptr<WorkspaceRepository> repository = ref.watch(workspaceRepositoryProvider);
        // An unknown id comes back as an empty optional, which state() reports as NotFound rather
        // than as an error.
        co_return co_await repository->getRepositoryById(std::move(id));
    }};

QString impactName(EvidenceImpact impact)
{
    switch (impact) {
    case EvidenceImpact::positive: return QStringLiteral("positive");
    case EvidenceImpact::neutral: return QStringLiteral("neutral");
    case EvidenceImpact::negative: return QStringLiteral("negative");
    }
    return QStringLiteral("neutral");
}

using repository::dimensionIcon;

}  // namespace

// Without a container nothing is subscribed; values come in through show().
RepositoryDetailViewModel::RepositoryDetailViewModel(QObject* parent)
    : QObject(parent),
      activity_(new ActivityTimelineModel(this)),
      contributors_(new ContributorChartModel(this)),
      dimensions_(new HealthDimensionListModel(this))
{
    // Fills the four dimension rows at once, so the cards exist before the first value arrives.
    dimensions_->setRows(dimensionRows());
}

// The id is moved into repositoryId_ and the child models are given the member, since the
// parameter is spent by then. Members are initialised in the order the class declares them, so
// repositoryId_ has to stay declared before activity_ and contributors_.
RepositoryDetailViewModel::RepositoryDetailViewModel(ProviderContainer& container, QString repositoryId,
                                                     routing::Router* router, QObject* parent)
    : QObject(parent),
      container_(&container),
      repositoryId_(std::move(repositoryId)),
      router_(router),
      activity_(new ActivityTimelineModel(container, repositoryId_, this)),
      contributors_(new ContributorChartModel(container, repositoryId_, this)),
      dimensions_(new HealthDimensionListModel(this))
{
    const auto repository = _repositoryProvider(repositoryId_);
    const auto health = repositoryHealthProvider(repositoryId_);
    // The callbacks capture `this`, so the subscriptions are kept as members and must not outlive
    // the view model.
    repositorySubscription_ =
        container.listen(repository, [this](const AsyncValue<std::optional<RepositoryEntity>>& value) {
            repository_ = value;
            refresh();
        });
    healthSubscription_ =
        container.listen(health, [this](const AsyncValue<std::optional<RepositoryHealthSummary>>& value) {
            health_ = value;
            refresh();
        });
    // Once a sync of this repository ends, its row, scores, commits and contributors are new: load
    // them again rather than keep the first ones for the rest of the run.
    syncSubscription_ =
        container.listen(workspaceRepositoriesProvider, [this](const AsyncValue<QList<RepositoryEntity>>& value) {
            // While the list has no data, lastSeenStatus_ is left alone, so a sync seen running
            // before a reload is still recognised when it ends.
            if (!value.hasData())
                return;
            for (const RepositoryEntity& r : value.requireValue()) {
                if (r.id() != repositoryId_)
                    continue;
                // Only the step away from syncing counts: syncing to synced and syncing to error
                // both reload, while a repository first seen as synced does not. The old status
                // has to be compared before the next line overwrites it.
                const bool ended = lastSeenStatus_ == SyncStatus::syncing && r.syncStatus() != SyncStatus::syncing;
                lastSeenStatus_ = r.syncStatus();
                if (ended && container_) {
                    container_->invalidate(_repositoryProvider(repositoryId_));
                    container_->invalidate(repositoryHealthProvider(repositoryId_));
                    // The activity summary, distribution and bus factor are not named here because
                    // they watch the commits and contributors providers.
                    container_->invalidate(repositoryCommitsProvider(repositoryId_));
                    container_->invalidate(repositoryContributorsProvider(repositoryId_));
                }
            }
        });
    failuresSubscription_ =
        container.listen(repositorySyncFailuresProvider, [this](const RepositorySyncFailures& value) {
            syncFailures_ = value;
            // publish() rather than refresh(): a change in the failures leaves now_ alone, so the
            // relative times do not move.
            publish();
        });
    // Takes the values already held when the view model is made, after the subscriptions are in
    // place; the callbacks handle later changes. The single refresh() then publishes all three
    // together.
    repository_ = container.read(repository);
    health_ = container.read(health);
    syncFailures_ = container.read(repositorySyncFailuresProvider);
    refresh();
}

RepositoryDetailViewModel::~RepositoryDetailViewModel() = default;

// Sets both values and the time from outside. It ends in publish() because refresh() would replace
// the given `now` with the clock's.
void RepositoryDetailViewModel::show(const AsyncValue<std::optional<RepositoryEntity>>& repository,
                                     const AsyncValue<std::optional<RepositoryHealthSummary>>& health,
                                     const QDateTime& now)
{
    repository_ = repository;
    health_ = health;
    now_ = now;
    publish();
}

void RepositoryDetailViewModel::refresh()
{
    now_ = clock::now();
    publish();
}

void RepositoryDetailViewModel::publish()
{
    // The rows are updated before the notification, so whoever reads the model in response to it
    // finds rows that match the other properties.
    dimensions_->setRows(dimensionRows());
    notifier_.publish();
}

RepositoryDetailViewModel::State RepositoryDetailViewModel::state() const
{
    // The error is tested first, so a value that reports an error shows as Error even if it also
    // holds data.
    if (repository_.hasError())
        return State::Error;
    if (!repository_.hasData())
        return State::Loading;
    // Data means that the optional inside is filled as well. The getters below dereference it on
    // the strength of this check alone.
    return repository_.requireValue() ? State::Data : State::NotFound;
}

QString RepositoryDetailViewModel::title() const
{
    switch (state()) {
    case State::Loading: return QStringLiteral("Loading...");
    case State::Error: return QStringLiteral("Error");
    case State::NotFound: return QStringLiteral("Repository");
    case State::Data: break;
    }
    // Only the Data case leaves the switch, so the entity is present here.
    return repository_.requireValue()->name();
}

QString RepositoryDetailViewModel::errorText() const
{
    return repository_.hasError() ? "Error: " + failureSummary(repository_.error()) : QString();
}

QString RepositoryDetailViewModel::fullName() const
{
    return state() == State::Data ? repository_.requireValue()->fullName() : QString();
}

QString RepositoryDetailViewModel::url() const
{
    return state() == State::Data ? repository_.requireValue()->url() : QString();
}

QString RepositoryDetailViewModel::defaultBranch() const
{
    return state() == State::Data ? repository_.requireValue()->defaultBranch() : QString();
}

QString RepositoryDetailViewModel::syncedText() const
{
    // A repository that has not been parsed yet has no time to show, and the text stays empty.
    if (state() != State::Data || !repository_.requireValue()->lastParsedAt())
        return QString();
    return "Synced " + repository::formatDate(*repository_.requireValue()->lastParsedAt(), now_);
}

QString RepositoryDetailViewModel::syncStatusName() const
{
    if (state() != State::Data)
        return QString();
    // The stored status is not shown directly: shownSyncStatus also gets the failures and the id.
    // The status text and both error texts build on this name, so they cannot disagree with it.
    switch (shownSyncStatus(repository_.requireValue()->syncStatus(), syncFailures_, repositoryId_)) {
    case SyncStatus::pending: return QStringLiteral("pending");
    case SyncStatus::syncing: return QStringLiteral("syncing");
    case SyncStatus::synced: return QStringLiteral("synced");
    case SyncStatus::error: return QStringLiteral("error");
    }
    return QStringLiteral("pending");
}

QString RepositoryDetailViewModel::syncErrorText() const
{
    if (syncStatusName() != QLatin1String("error"))
        return QString();
    const std::optional<FailureText> failure = syncFailureOf(syncFailures_, repositoryId_);
    // The status can be error without a recorded failure for this id; the text is then empty, so
    // an empty text does not mean that the sync succeeded.
    return failure ? failure->summary : QString();
}

QString RepositoryDetailViewModel::syncErrorDetails() const
{
    if (syncStatusName() != QLatin1String("error"))
        return QString();
    const std::optional<FailureText> failure = syncFailureOf(syncFailures_, repositoryId_);
    return failure ? failure->details : QString();
}

QString RepositoryDetailViewModel::syncStatusText() const
{
    const QString name = syncStatusName();
    // "syncing" becomes "Syncing"; without a repository the name is empty and so is the text.
    return name.isEmpty() ? QString() : name.left(1).toUpper() + name.mid(1);
}

RepositoryDetailViewModel::HealthState RepositoryDetailViewModel::healthState() const
{
    // Data is tested before loading, so scores still held during a reload stay on screen instead
    // of giving way to the loading state.
    if (health_.hasData() && health_.requireValue())
        return HealthState::Data;
    // A failed load shows as no data.
    return health_.isLoading() ? HealthState::Loading : HealthState::None;
}

double RepositoryDetailViewModel::overallScore() const
{
    // 0.0 also stands for "no score"; healthState() tells it apart from a real score of zero.
    return healthState() == HealthState::Data ? health_.requireValue()->overallScore() : 0.0;
}

QString RepositoryDetailViewModel::levelMessage() const
{
    return healthState() == HealthState::Data ? repository::levelMessage(overallScore()) : QString();
}

QString RepositoryDetailViewModel::lastCalculatedText() const
{
    if (healthState() != HealthState::Data)
        return QString();
    return "Last calculated: " + repository::formatCalculatedAgo(health_.requireValue()->calculatedAt(), now_);
}

QList<HealthDimensionRow> RepositoryDetailViewModel::dimensionRows() const
{
    const HealthState hs = healthState();
    QList<HealthDimensionRow> out;
    // The list fixes the order of the cards. All four rows are made in every health state, so the
    // model keeps its rows and only their values change.
    for (HealthDimension d :
         {HealthDimension::activity, HealthDimension::risk, HealthDimension::structure, HealthDimension::ownership}) {
        HealthDimensionRow row{.name = d.displayName(),
                               .description = repository::dimensionDescription(d),
                               .icon = dimensionIcon(d),
                               .loading = hs == HealthState::Loading};
        // While loading or without data the row keeps its defaults: no evidence, hasScore false
        // and a score of 0.0.
        if (hs == HealthState::Data) {
            // A summary may lack a dimension; its card then stays without a score while the others
            // show theirs.
            if (const DimensionScore* score = health_.requireValue()->scores().find(d)) {
                for (const ScoreEvidence& e : score->evidence())
                    row.evidence.append({.label = e.label() + ": ",
                                         .value = e.value(),
                                         .detail = e.detail() ? "(" + *e.detail() + ")" : QString(),
                                         .impact = impactName(e.impact())});
                row.hasScore = true;
                row.score = score->score();
            }
        }
        out.append(row);
    }
    return out;
}

void RepositoryDetailViewModel::back()
{
    // The router is optional; without one, going back does nothing.
    if (router_)
        router_->pop();
}

void RepositoryDetailViewModel::openOnGitHub()
{
    // The container supplies the opener and the Data state the address, so without either of them
    // the call does nothing.
    if (!container_ || state() != State::Data)
        return;
    const QUrl address(repository_.requireValue()->url());
    // Only the repository's page on GitHub's web host is opened.
    if (!ui::isGitHubWebUrl(address))
        return;
    std::shared_ptr<ui::UrlOpener> opener = container_->read(ui::urlOpenerProvider);
    if (opener->canOpen(address))
        opener->open(address);
}

}  // namespace kestrune
