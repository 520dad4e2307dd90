/*
 * Holds the state of the push dialog: it loads the workspace's features, statuses and existing
 * links, takes the user's choices, and pushes the ticked milestones one after another. Loading and
 * pushing are coroutines that may outlive the object, so they hold a QPointer to it and test that
 * after waiting, before they touch a member. State lives in optionals and flags; _publish turns it
 * into the list models' rows and then notifies, and body() derives from it which page is shown.
 * Links read before the push decide which milestones are updated and which are created with the
 * initial status.
 */
#include "features/productboard/presentation/push_to_productboard_view_model.h"

#include "core/auth/auth_provider.h"
#include "core/auth/keychain_problem.h"
#include "core/auth/token_storage.h"
#include "core/network/failure_text.h"
#include "features/planning/presentation/widgets/milestone_tile_texts.h"
#include "features/productboard/data/productboard_sync_service.h"
#include "features/workspace/presentation/workspace_providers.h"
#include "platform/async/task.h"
#include "platform/base/log.h"
#include "platform/base/single_line.h"

#include <QPointer>

#include <exception>
#include <memory>
#include <utility>

namespace kestrune {

PushToProductboardViewModel::PushToProductboardViewModel(ProviderContainer& container,
                                                         QList<MilestoneEntity> milestones, QObject* parent)
    : QObject(parent),
      container_(container),
      milestones_(std::move(milestones)),
      // The dialog closes first: the sign-in screen replaces everything under it.
      signInNotice_([this] {
          // The reference is copied out first because a receiver of finished() may destroy this
          // object; after the signal only the local is used.
          ProviderContainer& container = container_;
          emit finished();
          leaveDemoToSignIn(container);
      }),
      featureItems_(new FeatureChoiceListModel(this)),
      statusItems_(new StatusChoiceListModel(this)),
      milestoneRows_(new MilestonePushListModel(this)),
      resultRows_(new PushResultListModel(this))
{
    // All milestones start ticked.
    for (const MilestoneEntity& milestone : milestones_)
        selectedMilestoneIds_.insert(milestone.id());
    // The rows are there before any link is known, so each one reads "Create new" until the links
    // are loaded.
    milestoneRows_->setRows(_milestonePushRows());
    // A QCoro task runs at once up to its first suspension, so _loadData may publish before the
    // constructor returns. The models it fills must therefore be made already, as they are in the
    // initialiser list.
    async::startDetached(_loadData(), QStringLiteral("[Productboard] Loading the push dialog"));
}

// The order of the tests decides. Loading hides everything else, and the sign-in notice comes
// before results. An error is a page of its own only while no features are loaded: with them, a
// message such as "Please select at least one milestone" leaves the form in place. An empty result
// list counts as no results.
PushToProductboardViewModel::Body PushToProductboardViewModel::body() const
{
    if (loading_)
        return Body::Loading;
    if (signInNotice_.shown())
        return Body::Error;
    if (results_ && !results_->isEmpty())
        return Body::Results;
    if (!errorText_ || features_)
        return Body::Form;
    return Body::Error;
}

// Call this after a change of state. The models are filled before the notification, so that
// whoever reads parentIndex() or initialStatusIndex() in answer to it finds the rows those indexes
// point to.
void PushToProductboardViewModel::_publish()
{
    featureItems_->setRows(_featureChoices());
    statusItems_->setRows(_statusChoices());
    milestoneRows_->setRows(_milestonePushRows());
    resultRows_->setRows(_pushResultRows());
    notifier_.publish();
}

QList<FeatureChoice> PushToProductboardViewModel::_featureChoices() const
{
    QList<FeatureChoice> items;
    if (!features_)
        return items;
    for (const ProductboardFeature& feature : *features_) {
        const QString parentName = feature.parentName().value_or(QString());
        items.append({.id = feature.id(),
                      .name = feature.name(),
                      .depth = feature.depth(),
                      .isRoot = !feature.parentId().has_value(),
                      .parentText = parentName.isEmpty() ? QString() : QStringLiteral("in ") + parentName});
    }
    return items;
}

// The row of the chosen parent in featureItems_, which has one row per entry of features_ in the
// same order. It is -1 while nothing is loaded or chosen, and also when the parent came from a
// link and the listing does not hold it.
int PushToProductboardViewModel::parentIndex() const
{
    if (!features_ || !parentFeatureId_)
        return -1;
    for (qsizetype i = 0; i < features_->size(); ++i)
        if (features_->at(i).id() == *parentFeatureId_)
            return static_cast<int>(i);
    return -1;
}

QString PushToProductboardViewModel::parentText() const
{
    const int index = parentIndex();
    if (index >= 0)
        return features_->at(index).name();
    // A parent taken from a link that the listing no longer holds is still the one pushed under;
    // it goes by its name, never by its id.
    if (!parentFeatureId_)
        return {};
    const QString name = singleLineOr(parentFeatureName_.value_or(QString()), QString());
    if (!name.isEmpty())
        return name;
    // _nameParent clears parentNaming_ whether or not it finds a name, so "Loading…" gives way to
    // the name or to "Unknown feature".
    return parentNaming_ ? QStringLiteral("Loading…") : QStringLiteral("Unknown feature");
}

bool PushToProductboardViewModel::_isLinked(const QString& milestoneId) const
{
    // _readLinks stores an entry for each milestone, with an empty optional where there is no
    // link. Finding the key is therefore not enough; the value must be set too.
    const auto found = existingLinks_.constFind(milestoneId);
    return found != existingLinks_.constEnd() && found->has_value();
}

// True when at least one ticked milestone has no link yet, which means the push will create
// something.
bool PushToProductboardViewModel::_hasNewPushes() const
{
    for (const MilestoneEntity& milestone : milestones_)
        if (selectedMilestoneIds_.contains(milestone.id()) && !_isLinked(milestone.id()))
            return true;
    return false;
}

// The initial status goes only to milestones that are created, so the choice is hidden when every
// ticked one is already linked or when there is no status to offer.
bool PushToProductboardViewModel::showInitialStatus() const
{
    return _hasNewPushes() && statuses_ && !statuses_->isEmpty();
}

QList<StatusChoice> PushToProductboardViewModel::_statusChoices() const
{
    QList<StatusChoice> items;
    if (!statuses_)
        return items;
    for (const ProductboardStatus& status : *statuses_)
        items.append({.id = status.id(), .name = status.name(), .color = _getStatusColor(status)});
    return items;
}

int PushToProductboardViewModel::initialStatusIndex() const
{
    if (!statuses_ || !initialStatus_)
        return -1;
    // Matched by id, so the index is the row in statusItems_, which keeps the order of statuses_.
    for (qsizetype i = 0; i < statuses_->size(); ++i)
        if (statuses_->at(i).id() == initialStatus_->id())
            return static_cast<int>(i);
    return -1;
}

QList<MilestonePushRow> PushToProductboardViewModel::_milestonePushRows() const
{
    QList<MilestonePushRow> rows;
    for (const MilestoneEntity& milestone : milestones_) {
        const bool linked = _isLinked(milestone.id());
        rows.append({.id = milestone.id(),
                     .title = milestone_tile::shownTitle(milestone),
                     .ticked = selectedMilestoneIds_.contains(milestone.id()),
                     .linked = linked,
                     .actionText = linked ? QStringLiteral("Update existing") : QStringLiteral("Create new"),
                     .color = QColor::fromRgba(linked ? palette::pushUpdate : palette::pushCreate)});
    }
    return rows;
}

// A finished run hides the button, an interrupted one keeps it beside its results so the user can
// push again. If the third of five milestones throws, two results are shown and the button stays.
bool PushToProductboardViewModel::showPushButton() const
{
    const bool noResults = !results_ || results_->isEmpty();
    return (noResults || interrupted_) && features_.has_value() && parentFeatureId_.has_value();
}

QString PushToProductboardViewModel::pushLabel() const
{
    // Counted over milestones_, the same way _push picks them. One tick gives "Push 1 Milestone",
    // none gives "Push 0 Milestones".
    qsizetype ticked = 0;
    for (const MilestoneEntity& milestone : milestones_)
        if (selectedMilestoneIds_.contains(milestone.id()))
            ++ticked;
    return QStringLiteral("Push %1 Milestone").arg(ticked) + (ticked == 1 ? QString() : QStringLiteral("s"));
}

QString PushToProductboardViewModel::closeLabel() const
{
    return results_ && !results_->isEmpty() ? QStringLiteral("Close") : QStringLiteral("Cancel");
}

// An interrupted run counts as failed even when each result it did collect is a success.
bool PushToProductboardViewModel::resultsHaveFailures() const
{
    if (!results_)
        return false;
    for (const SyncResult& result : *results_)
        if (!result.success())
            return true;
    return interrupted_;
}

// Three successes and one failure give "3 succeeded, 1 failed"; without failures a single success
// reads "Successfully pushed 1 milestone".
QString PushToProductboardViewModel::resultsSummary() const
{
    if (!results_)
        return {};
    qsizetype succeeded = 0;
    qsizetype failed = 0;
    for (const SyncResult& result : *results_)
        (result.success() ? succeeded : failed) += 1;
    if (failed > 0)
        return QStringLiteral("%1 succeeded, %2 failed").arg(succeeded).arg(failed);
    return QStringLiteral("Successfully pushed %1 milestone").arg(succeeded)
           + (succeeded == 1 ? QString() : QStringLiteral("s"));
}

QList<PushResultRow> PushToProductboardViewModel::_pushResultRows() const
{
    QList<PushResultRow> rows;
    if (!results_)
        return rows;
    for (qsizetype i = 0; i < results_->size(); ++i) {
        const SyncResult& result = results_->at(i);
        QString text;
        QString details;
        if (result.success()) {
            text = result.created() ? QStringLiteral("Created") : QStringLiteral("Updated");
        } else {
            // The short summary is preferred, then the raw error, then a fixed text. The raw error
            // goes to the details only when it differs from what is already shown, so the same
            // sentence does not appear twice.
            text = result.errorSummary().value_or(result.error().value_or(QStringLiteral("Unknown error")));
            if (result.error() && *result.error() != text)
                details = *result.error();
        }
        // resultTitles_ runs parallel to results_, index for index. `order` is the row's key in
        // the model.
        rows.append({.order = static_cast<int>(i),
                     .title = i < resultTitles_.size() ? resultTitles_.at(i) : QString(),
                     .success = result.success(),
                     .text = text,
                     .details = details});
    }
    return rows;
}

// `index` is a row of the features list; one outside the loaded list is ignored. The name is kept
// beside the id because a push sends both.
void PushToProductboardViewModel::selectParentFeature(int index)
{
    if (!features_ || index < 0 || index >= features_->size())
        return;
    const ProductboardFeature& feature = features_->at(index);
    parentFeatureId_ = feature.id();
    parentFeatureName_ = feature.name();
    _publish();
}

void PushToProductboardViewModel::selectInitialStatus(int index)
{
    if (!statuses_ || index < 0 || index >= statuses_->size())
        return;
    initialStatus_ = statuses_->at(index);
    _publish();
}

// `row` indexes milestones_, whose order the model's rows share. Publishing also renews the
// button's count and whether the initial status is offered: unticking the last unlinked milestone
// hides it.
void PushToProductboardViewModel::setMilestoneTicked(int row, bool ticked)
{
    if (row < 0 || row >= milestones_.size())
        return;
    const QString id = milestones_.at(row).id();
    if (ticked)
        selectedMilestoneIds_.insert(id);
    else
        selectedMilestoneIds_.remove(id);
    _publish();
}

void PushToProductboardViewModel::push()
{
    // The disabled button is the guard; a call that reaches here anyway starts no second run.
    if (pushing_)
        return;
    // _push sets pushing_ before its first co_await, and the task starts at once, so a second call
    // finds the flag already set.
    async::startDetached(_push(), QStringLiteral("[Productboard] Pushing milestones"));
}

void PushToProductboardViewModel::close()
{
    emit finished();
}

// Only a failure of the keychain can be retried here; after any other error the call does nothing.
void PushToProductboardViewModel::retry()
{
    if (loading_ || !keychainProblem_)
        return;
    async::startDetached(_retry(), QStringLiteral("[Productboard] Loading the push dialog again"));
}

QCoro::Task<> PushToProductboardViewModel::_retry()
{
    QPointer<PushToProductboardViewModel> self(this);
    // Taken as a shared pointer before the wait, so the storage stays alive even if the dialog
    // goes meanwhile.
    const std::shared_ptr<TokenStorage> tokens = container_.read(tokenStorageProvider);
    // Set before the first suspension: it makes a further retry() return early and turns body() to
    // the loading page.
    loading_ = true;
    keychainProblem_ = false;
    errorText_.reset();
    _publish();
    // The storage is unlocked before anything is loaded, since the earlier load failed at the
    // keychain.
    co_await tokens->unlock();
    if (!self)
        co_return;
    co_await _loadData();
}

// The first test that holds wins, in the order done, in progress, planned; a status that passes
// none of them gets the neutral colour.
QColor PushToProductboardViewModel::_getStatusColor(const ProductboardStatus& status)
{
    if (status.isDone())
        return QColor::fromRgba(palette::featureDone);
    if (status.isInProgress())
        return QColor::fromRgba(palette::featureInProgress);
    if (status.isPlanned())
        return QColor::fromRgba(palette::featurePlanned);
    return QColor::fromRgba(palette::featureOther);
}

std::optional<ProductboardStatus>
PushToProductboardViewModel::_getDefaultStatus(MilestoneState state, const QList<ProductboardStatus>& statuses)
{
    // Gives the first status, in listing order, that passes the given classifier, or nothing.
    const auto first = [&](bool (ProductboardStatus::*test)() const) -> std::optional<ProductboardStatus> {
        for (const ProductboardStatus& status : statuses)
            if ((status.*test)())
                return status;
        return std::nullopt;
    };
    switch (state) {
    case MilestoneState::completed: return first(&ProductboardStatus::isDone);
    case MilestoneState::active:
    case MilestoneState::atRisk:
        // Active and at-risk milestones fall back: with only a planned status in the workspace
        // they get that one. A completed milestone has no such fallback and stays without a
        // default.
        if (std::optional<ProductboardStatus> status = first(&ProductboardStatus::isInProgress))
            return status;
        return first(&ProductboardStatus::isPlanned);
    }
    return std::nullopt;
}

// Reads one link per milestone, in sequence. A failure of a single read ends the whole and reaches
// the caller's catch.
QCoro::Task<QHash<QString, std::optional<ProductboardMilestoneLink>>> PushToProductboardViewModel::_readLinks()
{
    const std::shared_ptr<ProductboardSyncService> service = container_.read(productboardSyncServiceProvider);
    // A copy, because the view model may be destroyed during a wait below. After the first
    // co_await only locals are used, which lets a push go on once the dialog is closed.
    const QList<MilestoneEntity> milestones = milestones_;
    QHash<QString, std::optional<ProductboardMilestoneLink>> links;
    for (const MilestoneEntity& milestone : milestones) {
        QString id = milestone.id();
        std::optional<ProductboardMilestoneLink> link = co_await service->getLink(id);
        links.insert(id, std::move(link));
    }
    co_return links;
}

// Checks the cheap conditions first: a workspace, a real sign-in, then a configured token; each
// one that fails publishes its own message and ends the load. Only then are features, statuses and
// links fetched.
QCoro::Task<> PushToProductboardViewModel::_loadData()
{
    QPointer<PushToProductboardViewModel> self(this);
    const std::optional<WorkspaceEntity> workspace = container_.read(selectedWorkspaceProvider);
    if (!workspace) {
        loading_ = false;
        errorText_ = QStringLiteral("No workspace selected");
        errorDetails_.clear();
        _publish();
        co_return;
    }
    // The demo's milestones are invented: nothing of them goes to the user's Productboard.
    if (isDemoSignIn(container_.read(authStateProvider))) {
        loading_ = false;
        signInNotice_.show();
        _publish();
        co_return;
    }
    const QString workspaceId = workspace->id();
    try {
        const std::shared_ptr<ProductboardSyncService> service = container_.read(productboardSyncServiceProvider);
        const std::optional<ProductboardConfig> config = co_await service->getConfig(workspaceId);
        if (!self)
            co_return;
        if (!config || config->apiToken.isEmpty()) {
            loading_ = false;
            errorText_ = QStringLiteral("Productboard not configured. Go to Settings to set up the integration.");
            errorDetails_.clear();
            _publish();
            co_return;
        }
        // Both lists are asked for at once; the links after them, one milestone at a time.
        QCoro::Task<QList<ProductboardFeature>> featuresTask = service->getFeatures(workspaceId);
        // Both tasks are created before either is awaited, and a QCoro task starts when it is
        // called, so the two requests overlap.
        QCoro::Task<QList<ProductboardStatus>> statusesTask = service->getStatuses(workspaceId);
        QList<ProductboardFeature> features = co_await std::move(featuresTask);
        QList<ProductboardStatus> statuses = co_await std::move(statusesTask);
        // One test after both waits is enough, as no member is touched between them.
        if (!self)
            co_return;
        QHash<QString, std::optional<ProductboardMilestoneLink>> links = co_await _readLinks();
        if (!self)
            co_return;

        // The first linked milestone, in the dialog's order, sets the parent for the whole dialog.
        // With A unlinked and B and C linked to different features, B's feature is preselected.
        std::optional<ProductboardMilestoneLink> firstLink;
        for (const MilestoneEntity& milestone : milestones_) {
            const std::optional<ProductboardMilestoneLink>& link = links.value(milestone.id());
            if (link) {
                firstLink = link;
                break;
            }
        }
        // Nothing is stored until features, statuses and links have all arrived. A failure on the
        // way leaves features_ unset, so body() gives the error page rather than a half-filled
        // form.
        loading_ = false;
        features_ = std::move(features);
        statuses_ = std::move(statuses);
        existingLinks_ = std::move(links);
        if (firstLink) {
            parentFeatureId_ = firstLink->pbFeatureId;
            parentFeatureName_ = firstLink->pbFeatureName;
            // The extra request is made only when neither the listing nor the link gives a name.
            // parentIndex() reads features_ and parentFeatureId_, so both must be set by now.
            if (parentIndex() < 0 && singleLineOr(parentFeatureName_.value_or(QString()), QString()).isEmpty()) {
                // Set before the task starts, because _nameParent clears it and could run through
                // without suspending; the other order would leave "Loading…" standing.
                parentNaming_ = true;
                async::startDetached(_nameParent(workspaceId, *parentFeatureId_),
                                     QStringLiteral("[Productboard] Naming the parent feature"));
            }
        } else if (!statuses_->isEmpty() && !milestones_.isEmpty()) {
            // The first milestone decides the status for every new milestone of this dialog.
            initialStatus_ = _getDefaultStatus(milestones_.first().state(), *statuses_);
        }
        _publish();
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        log::console(QStringLiteral("[Productboard] Loading the push dialog failed: ") + async::describe(failure));
        // The keyring as the sign-in page says it, never the key's own name.
        FailureText described = describeFailure(failure);
        // The failure is logged before this test, so it is on record even when the dialog has
        // gone.
        if (!self)
            co_return;
        loading_ = false;
        errorText_ = std::move(described.summary);
        errorDetails_ = std::move(described.details);
        // This flag is what allows retry().
        keychainProblem_ = !keychainProblemText(failure).isEmpty();
        // When the notice takes the failure over, the error text is dropped so the two are not
        // both shown; body() still gives the error page, through the notice.
        if (signInNotice_.showFor(failure))
            errorText_.reset();
        _publish();
    }
}

// The ids are taken by value because the task is detached: it outlives the caller's locals, and
// parentFeatureId_ may change while the request runs. A failed lookup is only logged and leaves
// the dialog usable.
QCoro::Task<> PushToProductboardViewModel::_nameParent(QString workspaceId, QString featureId)
{
    QPointer<PushToProductboardViewModel> self(this);
    const std::shared_ptr<ProductboardSyncService> service = container_.read(productboardSyncServiceProvider);
    std::optional<QString> name;
    try {
        const ProductboardFeature feature = co_await service->getFeature(workspaceId, featureId);
        name = feature.name();
    } catch (...) {
        log::console(QStringLiteral("[Productboard] The parent feature could not be named: ")
                     + async::describe(std::current_exception()));
    }
    if (!self)
        co_return;
    // Cleared after success and failure alike, or parentText() would go on saying "Loading…".
    parentNaming_ = false;
    // The user may have chosen another parent meanwhile.
    if (name && parentFeatureId_ == featureId
        && singleLineOr(parentFeatureName_.value_or(QString()), QString()).isEmpty())
        parentFeatureName_ = name;
    _publish();
}

// Pushes the ticked milestones in sequence and publishes the outcome at the end. A milestone that
// comes back as an unsuccessful SyncResult is just one more row, and the loop goes on; only an
// exception ends the run early.
QCoro::Task<> PushToProductboardViewModel::_push()
{
    QPointer<PushToProductboardViewModel> self(this);
    if (!parentFeatureId_) {
        errorText_ = QStringLiteral("Please select a parent feature");
        errorDetails_.clear();
        _publish();
        co_return;
    }
    const std::optional<WorkspaceEntity> workspace = container_.read(selectedWorkspaceProvider);
    if (!workspace)
        co_return;
    // Built by walking milestones_, so the push follows the dialog's order and not the order of
    // ticking.
    QList<MilestoneEntity> toPush;
    for (const MilestoneEntity& milestone : milestones_)
        if (selectedMilestoneIds_.contains(milestone.id()))
            toPush << milestone;
    if (toPush.isEmpty()) {
        errorText_ = QStringLiteral("Please select at least one milestone");
        errorDetails_.clear();
        _publish();
        co_return;
    }
    // No co_await comes before this, which is what makes the guard in push() work.
    pushing_ = true;
    errorText_.reset();
    _publish();

    // Everything the run needs is taken now: the dialog may close while it goes on.
    const std::shared_ptr<ProductboardSyncService> service = container_.read(productboardSyncServiceProvider);
    const QString workspaceId = workspace->id();
    const QString parentId = *parentFeatureId_;
    const QString parentName = parentFeatureName_.value_or(QStringLiteral("Unknown"));
    const std::optional<ProductboardStatus> initialStatus = initialStatus_;
    const std::optional<QList<ProductboardStatus>> statuses = statuses_;
    QList<SyncResult> results;
    QStringList titles;
    try {
        // An earlier run may have linked some of them: those must not get an initial status.
        QHash<QString, std::optional<ProductboardMilestoneLink>> links = co_await _readLinks();
        // A closed dialog skips only the display; the run itself continues. In an open one the
        // fresh links turn "Create new" into "Update existing" where an earlier run has made a
        // feature.
        if (self) {
            existingLinks_ = links;
            _publish();
        }
        for (const MilestoneEntity& milestone : toPush) {
            // Every argument is named first: g++ 12 mishandles temporaries made inside co_await.
            std::optional<ProductboardStatus> status;
            // With A linked and B not, only B is sent the chosen status; A is pushed with none.
            if (!links.value(milestone.id()).has_value())
                status = initialStatus;
            std::optional<QString> name = parentName;
            std::optional<QList<ProductboardStatus>> available = statuses;
            SyncResult result = co_await service->pushMilestone(milestone, parentId, std::move(name), std::move(status),
                                                                std::move(available), workspaceId);
            // Result and title are added together after the wait, so the two lists stay equally
            // long even when a push throws.
            results << std::move(result);
            titles << milestone_tile::shownTitle(milestone);
        }
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        log::console(QStringLiteral("[Productboard] Pushing milestones failed: ") + async::describe(failure));
        FailureText described = describeFailure(failure);
        // With the dialog gone, the log line above is all that remains of the failure.
        if (!self)
            co_return;
        pushing_ = false;
        errorText_ = std::move(described.summary);
        errorDetails_ = std::move(described.details);
        // What was pushed before the failure stays shown, and another run can be started; the
        // form (or an earlier run's results) stays when nothing was pushed.
        if (!results.isEmpty()) {
            interrupted_ = true;
            results_ = std::move(results);
            resultTitles_ = std::move(titles);
        }
        _publish();
        co_return;
    }
    if (!self)
        co_return;
    // A full run clears the mark of an interrupted one, which hides the push button again, and its
    // results replace the earlier ones.
    pushing_ = false;
    interrupted_ = false;
    results_ = std::move(results);
    resultTitles_ = std::move(titles);
    _publish();
}

}  // namespace kestrune
