/*
 * Pushes planning milestones to Productboard as sub-features and keeps the token and link row each
 * push depends on. Tokens sit in the token storage under one key per workspace, and getConfig
 * joins them to the database row; the calls that reach Productboard set that token on the shared
 * client first. A push collects statuses, contributors and dates, builds an HTML description, then
 * lets the stored link row decide between updating, looking for an earlier attempt and creating.
 * The row is written before a creation and again after it, and that order is what lets a later
 * push recover an interrupted one.
 */
#include "features/productboard/data/productboard_sync_service.h"

#include "core/network/failure_text.h"
#include "features/productboard/domain/productboard_issue_markers.h"
#include "platform/async/task.h"
#include "platform/base/app_exception.h"
#include "platform/base/clock.h"
#include "platform/base/ids.h"
#include "platform/base/log.h"
#include "platform/records/date_time.h"

#include <QStringList>

#include <cmath>
#include <exception>
#include <limits>
#include <utility>

namespace kestrune {

namespace {

// One text for both ways of reporting a missing token: _useWorkspaceToken throws it, while
// pushMilestone returns it as error and as summary.
const QString kNotConfigured = QStringLiteral("Productboard not configured");
// The pace at which the description predicts the completion, in points per working day.
constexpr double kDescriptionVelocity = 1.8;
// Limits on the description's lists only; what lies beyond them is dropped without a "more" line.
constexpr int kMaxRisksShown = 3;
constexpr int kMaxTeamShown = 5;

// Whole percent of `part` in `whole`, halves away from zero; 0 without a whole.
qint64 roundedPercent(qint64 part, qint64 whole)
{
    // Keeps the division below away from zero: a milestone without Must points reads 0%.
    if (whole <= 0)
        return 0;
    // 1 of 8 gives 12.5 and rounds to 13; 13 of 21 gives 61.9 and rounds to 62. The bound checked
    // next stays below the largest qint64, about 9.22e18, because llround has no defined result
    // for a value that does not fit.
    const double percent = static_cast<double>(part) / static_cast<double>(whole) * 100.0;
    // Only odd rows (more points done than planned by far) could leave the range.
    if (!std::isfinite(percent) || std::fabs(percent) >= 9.0e18)
        return 0;
    return std::llround(percent);
}

// Decides who appears on the description's team line: contributors with any role other than these
// two are passed over.
bool isNamedInTeam(const ContributorInfo& contributor)
{
    const ContributorRole role = contributor.role();
    return role == ContributorRole::builder || role == ContributorRole::hybrid;
}

// Used for the log only; the request itself leaves a missing end date out instead of sending this
// word.
QString timeframeText(const std::optional<QDateTime>& date)
{
    return date ? records::dateTimeText(*date) : QStringLiteral("null");
}

}  // namespace

// The service shares ownership of everything it is given. newId supplies the ids of new config and
// link rows, so a caller can pass a predictable one.
ProductboardSyncService::ProductboardSyncService(std::shared_ptr<AppDatabase> database,
                                                 std::shared_ptr<ProductboardClient> client,
                                                 std::shared_ptr<GitHubClient> github,
                                                 std::shared_ptr<IssueActivityService> issueActivity,
                                                 std::shared_ptr<TokenStorage> tokens, std::function<QString()> newId)
    : database_(std::move(database)),
      client_(std::move(client)),
      github_(std::move(github)),
      issueActivity_(std::move(issueActivity)),
      tokens_(std::move(tokens)),
      newId_(std::move(newId))
{
}

std::function<QString()> ProductboardSyncService::defaultNewId()
{
    return [] { return ids::newUuid(); };
}

// Reading, writing and deleting a token all build the key here. Changing its form would leave the
// tokens already stored under keys that nothing looks up.
QString ProductboardSyncService::_tokenKey(const QString& workspaceId)
{
    return QLatin1String(tokenKeyPrefix) + workspaceId;
}

void ProductboardSyncService::_log(const QString& message)
{
    log::diagnostic(message, QStringLiteral("ProductboardSync"));
}

// ---- configuration ------------------------------------------------------------------------------

QCoro::Task<std::optional<ProductboardConfig>> ProductboardSyncService::getConfig(QString workspaceId)
{
    // Returns the workspace's row with the real token filled in, or nothing without a row. The two
    // pointers are copied before the first await, so the rest of the call works on objects it
    // holds itself and reads no members.
    const std::shared_ptr<AppDatabase> database = database_;
    const std::shared_ptr<TokenStorage> tokens = tokens_;
    std::optional<ProductboardConfig> row = co_await database->getProductboardConfigByWorkspace(workspaceId);
    if (!row)
        co_return std::nullopt;

    // Stays empty when neither the column nor the token storage has a token. The config is still
    // returned then, so callers must test apiToken as well as the optional.
    QString token;
    if (!row->apiToken.isEmpty()) {
        // A token from before the keychain: it moves there, and the column keeps no copy.
        token = row->apiToken;
        // Stored before the column is blanked: if this write throws, the row still has the token
        // and the next read tries the move again.
        co_await tokens->write(_tokenKey(workspaceId), token);
        // Carries each of the row's other values over, so that moving the token changes nothing
        // else in it.
        ProductboardConfigsCompanion blanked{
            .id = row->id,
            .workspaceId = row->workspaceId,
            .apiToken = QString(),
            .productId = row->productId,
            .productName = row->productName,
            .defaultFeatureId = row->defaultFeatureId,
            .defaultFeatureName = row->defaultFeatureName,
            .lastSyncedAt = row->lastSyncedAt,
        };
        co_await database->upsertProductboardConfig(std::move(blanked));
    } else {
        // A keychain that cannot be read is not one without a token: the caller is told.
        token = (co_await tokens->readOrFail(_tokenKey(workspaceId))).value_or(QString());
    }
    // The token goes into the returned copy only; the database row keeps its blank column.
    ProductboardConfig config = *row;
    config.apiToken = token;
    co_return config;
}

// Stores a workspace's token and resets its row. An empty token means forget: the stored one is
// deleted, and later calls treat the workspace as not configured although its row exists.
QCoro::Task<> ProductboardSyncService::saveConfig(QString apiToken, QString workspaceId)
{
    const std::shared_ptr<AppDatabase> database = database_;
    const std::shared_ptr<TokenStorage> tokens = tokens_;
    const std::optional<ProductboardConfig> existing = co_await database->getProductboardConfigByWorkspace(workspaceId);
    // An existing row keeps its id, so the upsert addresses that row instead of adding a second
    // one for the workspace.
    const QString id = existing ? existing->id : newId_();

    // The token storage comes before the row, so an error here leaves the database as it was.
    // Deletion uses the failing variant because a token that could not be removed must not pass
    // for a forgotten one.
    if (apiToken.isEmpty())
        co_await tokens->deleteKeyOrFail(_tokenKey(workspaceId));
    else
        co_await tokens->write(_tokenKey(workspaceId), apiToken);

    // The token column is written blank, as getConfig leaves it. Unlike getConfig's rewrite, this
    // one passes empty product and default feature values instead of the earlier ones.
    ProductboardConfigsCompanion row{
        .id = id,
        .workspaceId = workspaceId,
        .apiToken = QString(),
        .productId = std::optional<QString>(),
        .productName = std::optional<QString>(),
        .defaultFeatureId = std::optional<QString>(),
        .defaultFeatureName = std::optional<QString>(),
    };
    co_await database->upsertProductboardConfig(std::move(row));
}

// Must be awaited before a client request: it reads the workspace's token afresh and puts it on
// the client, which is shared and may still hold another workspace's token. Throws when there is
// no row or no token.
QCoro::Task<> ProductboardSyncService::_useWorkspaceToken(QString workspaceId)
{
    const std::shared_ptr<ProductboardClient> client = client_;
    const std::optional<ProductboardConfig> config = co_await getConfig(workspaceId);
    // An empty token is no connection: a request with an empty bearer would only be refused.
    if (!config || config->apiToken.isEmpty())
        throw AppException(kNotConfigured);
    client->setApiToken(config->apiToken);
}

// Does not go through _useWorkspaceToken, because a missing token is the answer false here and not
// an error. A token storage that cannot be read still throws, so false is not reported for a token
// nobody could check.
QCoro::Task<bool> ProductboardSyncService::testConnection(QString workspaceId)
{
    const std::shared_ptr<ProductboardClient> client = client_;
    const std::optional<ProductboardConfig> config = co_await getConfig(workspaceId);
    if (!config || config->apiToken.isEmpty())
        co_return false;
    client->setApiToken(config->apiToken);
    co_return co_await client->testConnection();
}

QCoro::Task<QList<ProductboardFeature>> ProductboardSyncService::getFeatures(QString workspaceId)
{
    const std::shared_ptr<ProductboardClient> client = client_;
    co_await _useWorkspaceToken(workspaceId);
    co_return co_await client->getFeatures();
}

QCoro::Task<ProductboardFeature> ProductboardSyncService::getFeature(QString workspaceId, QString featureId)
{
    const std::shared_ptr<ProductboardClient> client = client_;
    co_await _useWorkspaceToken(workspaceId);
    co_return co_await client->getFeature(std::move(featureId));
}

QCoro::Task<QList<ProductboardStatus>> ProductboardSyncService::getStatuses(QString workspaceId)
{
    const std::shared_ptr<ProductboardClient> client = client_;
    co_await _useWorkspaceToken(workspaceId);
    co_return co_await client->getStatuses();
}

// Returns the confirmed link of a milestone. A row left by an interrupted or failed creation has
// an empty sub-feature id and is hidden here, while pushMilestone reads the same row directly
// because it needs to see that state.
QCoro::Task<std::optional<ProductboardMilestoneLink>> ProductboardSyncService::getLink(QString milestoneId)
{
    const std::shared_ptr<AppDatabase> database = database_;
    std::optional<ProductboardMilestoneLink> link = co_await database->getProductboardLinkByMilestone(milestoneId);
    // A creation that was never confirmed links nothing yet.
    if (link && link->pbSubFeatureId.isEmpty())
        link.reset();
    co_return link;
}

// Deletes the tokens of all workspaces known to the database, calling forgotten, when given, after
// each successful deletion. Both lists are read before anything is deleted, so a database error
// leaves the tokens in place.
QCoro::Task<> ProductboardSyncService::deleteAllTokens(std::function<void()> forgotten)
{
    const std::shared_ptr<AppDatabase> database = database_;
    const std::shared_ptr<TokenStorage> tokens = tokens_;
    QStringList workspaceIds;
    for (const ProductboardConfig& config : co_await database->getAllProductboardConfigs())
        workspaceIds << config.workspaceId;
    // A token saved just before its row failed to be written has no row: try every workspace too.
    for (const Workspace& workspace : co_await database->getAllWorkspaces())
        workspaceIds << workspace.id;
    // A configured workspace is normally in both lists; without this its key would be deleted
    // twice and forgotten would be called twice for it.
    workspaceIds.removeDuplicates();

    std::exception_ptr firstFailure;
    for (const QString& workspaceId : workspaceIds) {
        try {
            co_await tokens->deleteKeyOrFail(_tokenKey(workspaceId));
            if (forgotten)
                forgotten();
        } catch (...) {
            // Only the first error is kept and the loop goes on, so one stubborn key does not keep
            // the other tokens from being deleted. With three workspaces and a failure on the
            // first, the other two are still tried before the error is rethrown.
            if (!firstFailure)
                firstFailure = std::current_exception();
        }
    }
    if (firstFailure)
        std::rethrow_exception(firstFailure);
}

// ---- the push -----------------------------------------------------------------------------------

QCoro::Task<SyncResult> ProductboardSyncService::pushMilestone(MilestoneEntity milestone, QString parentFeatureId,
                                                               std::optional<QString> parentFeatureName,
                                                               std::optional<ProductboardStatus> initialStatus,
                                                               std::optional<QList<ProductboardStatus>> statuses,
                                                               QString workspaceId)
{
    // Creates or updates the milestone's sub-feature and records the outcome on its link row.
    // Errors from the try block below become a failed SyncResult. Errors while reading the
    // configuration, or while recording a failure, reach the caller as exceptions.
    const std::shared_ptr<AppDatabase> database = database_;
    const std::shared_ptr<ProductboardClient> client = client_;
    const std::shared_ptr<IssueActivityService> issueActivity = issueActivity_;
    const std::function<QString()> newId = newId_;
    const QString title = milestone.title();

    _log(QStringLiteral("Pushing milestone: ") + title + QStringLiteral(" (") + milestone.id() + QStringLiteral(")"));

    const std::optional<ProductboardConfig> config = co_await getConfig(workspaceId);
    // Answered before any link row is read or written, so pushing from an unconfigured workspace
    // leaves no trace in the database.
    if (!config || config->apiToken.isEmpty()) {
        _log(QStringLiteral("ERROR: ") + kNotConfigured);
        co_return SyncResult(
            {.success = false, .created = false, .error = kNotConfigured, .errorSummary = kNotConfigured});
    }

    std::exception_ptr failure;
    bool created = false;
    QString linkId;
    try {
        client->setApiToken(config->apiToken);

        // A list from the caller saves the request, even an empty one; with an empty list
        // _mapStatus finds nothing and a new sub-feature is sent without a status unless
        // initialStatus is given.
        QList<ProductboardStatus> available;
        if (statuses)
            available = *statuses;
        else
            available = co_await client->getStatuses();
        QStringList names;
        for (const ProductboardStatus& status : available)
            names << status.name();
        _log(QStringLiteral("Available statuses: ") + names.join(QStringLiteral(", ")));

        // Must and stretch issues count alike for the contributors and the actual start. Without
        // any issue the activity service is not asked, the team stays empty and no actual start is
        // known.
        QStringList referenceIds;
        for (const IssueReferenceEntity& reference : milestone.mustHave())
            referenceIds << reference.id();
        for (const IssueReferenceEntity& reference : milestone.stretch())
            referenceIds << reference.id();
        QList<ContributorInfo> contributors;
        std::optional<QDateTime> actualStart;
        if (!referenceIds.isEmpty()) {
            contributors = co_await issueActivity->getMilestoneContributors(referenceIds);
            actualStart = co_await issueActivity->getMilestoneActualStartDate(referenceIds);
        }

        const QString description = _buildDescription(milestone, contributors, actualStart);
        _log(QStringLiteral("Description HTML:\n") + description);

        // The first date found wins: manual, actual, calculated, then now, so a start is always
        // sent. The description chooses differently: with a manual start of 1 March and work begun
        // on 4 March, the timeframe starts on 1 March while the text says "Started: Mar 4".
        QDateTime start = clock::now();
        if (milestone.manualStartDate())
            start = *milestone.manualStartDate();
        else if (actualStart)
            start = *actualStart;
        else if (const std::optional<QDateTime> calculated = milestone.calculatedStartDate())
            start = *calculated;
        const std::optional<QDateTime> end = milestone.commitDate();
        _log(QStringLiteral("Timeframe: ") + records::dateTimeText(start) + QStringLiteral(" to ")
             + timeframeText(end));

        // Three cases follow. No row: record the intent, then create. A row with an empty
        // sub-feature id: search first, then update or create. A row with an id: update that
        // sub-feature.
        const std::optional<ProductboardMilestoneLink> stored =
            co_await database->getProductboardLinkByMilestone(milestone.id());
        // A row without a sub-feature is a creation asked for whose answer never came back (the
        // application was closed, the connection dropped): Productboard may have made it.
        const bool unconfirmed = stored && stored->pbSubFeatureId.isEmpty();
        const std::optional<ProductboardMilestoneLink> link = unconfirmed ? std::nullopt : stored;
        // Every write of this push uses the one id, so the intent row becomes the synced row
        // rather than standing beside it.
        linkId = stored ? stored->id : newId();
        // A placeholder; each branch below either replaces it or throws, so the empty id never
        // reaches the synced row.
        ProductboardFeature feature({.id = QString(), .name = QString()});
        if (!link) {
            // The caller's choice goes first, and the milestone's state is mapped only when a link
            // is being made. On the update of a linked sub-feature no status is derived, so one
            // changed in Productboard is left alone.
            std::optional<ProductboardStatus> status = initialStatus;
            if (!status)
                status = _mapStatus(milestone.state(), available);
            std::optional<ProductboardFeature> earlier;
            if (unconfirmed) {
                _log(QStringLiteral("Looking for a sub-feature an earlier push made under: ") + parentFeatureId);
                // If this listing fails, the whole push fails and nothing is created, since it
                // would be unknown whether a sub-feature already exists.
                const QList<ProductboardFeature> features = co_await client->getFeatures();
                for (const ProductboardFeature& candidate : features) {
                    // Both the parent and the exact title must match, and the first match in the
                    // listing's order is taken. A feature without a parent never matches.
                    if (candidate.parentId() == parentFeatureId && candidate.name() == title) {
                        earlier = candidate;
                        break;
                    }
                }
            } else {
                // Recorded before Productboard is asked, so that a push that never hears back is
                // known to the next one, which then looks before it creates.
                ProductboardMilestoneLinksCompanion intent{
                    .id = linkId,
                    .milestoneId = milestone.id(),
                    .pbSubFeatureId = QString(),
                    .pbFeatureId = parentFeatureId,
                    .pbFeatureName = parentFeatureName,
                    .lastSyncedAt = clock::now().toMSecsSinceEpoch(),
                    .syncStatus = QStringLiteral("creating"),
                    .lastError = std::optional<QString>(),
                };
                // If this write fails, the creation below is not reached, so Productboard is not
                // asked for a sub-feature that the database has no record of.
                co_await database->upsertProductboardLink(std::move(intent));
            }
            if (earlier) {
                _log(QStringLiteral("Updating the sub-feature an earlier push made: ") + earlier->id());
                _log(QStringLiteral("Status: ") + (status ? status->name() : QStringLiteral("none")));
                // The status goes along as it would for a creation, because this push is the one
                // that completes the link.
                feature = co_await client->updateFeature(earlier->id(), title, description, start, end, status);
                _log(QStringLiteral("Updated feature: ") + feature.id());
            } else {
                _log(QStringLiteral("Creating new sub-feature under: ") + parentFeatureId);
                _log(QStringLiteral("Status: ") + (status ? status->name() : QStringLiteral("none")));
                feature = co_await client->createSubFeature(title, description, parentFeatureId, start, end, status);
                _log(QStringLiteral("Created feature: ") + feature.id());
            }
        } else {
            _log(QStringLiteral("Updating existing feature: ") + link->pbSubFeatureId);
            _log(QStringLiteral("Status: ") + (initialStatus ? initialStatus->name() : QStringLiteral("not changing")));
            feature =
                co_await client->updateFeature(link->pbSubFeatureId, title, description, start, end, initialStatus);
            _log(QStringLiteral("Updated feature: ") + feature.id());
        }

        ProductboardMilestoneLinksCompanion row{
            .id = linkId,
            .milestoneId = milestone.id(),
            .pbSubFeatureId = feature.id(),
            .pbFeatureId = parentFeatureId,
            .pbFeatureName = parentFeatureName,
            .lastSyncedAt = clock::now().toMSecsSinceEpoch(),
            .syncStatus = QStringLiteral("synced"),
            .lastError = std::optional<QString>(),
        };
        // Fills in the sub-feature id and so confirms the link. Should this write fail after a
        // creation, the row still has its empty id and the next push searches before it creates.
        co_await database->upsertProductboardLink(std::move(row));

        // Markers are written once, by the push that made the link; a later push never retries.
        if (!link)
            co_await _writeProductboardMetadataToGitHub(milestone, feature.id(), parentFeatureId);

        _log(QStringLiteral("SUCCESS: Pushed ") + title + QStringLiteral(" -> ") + feature.id());
        // Tells whether this push made the link, not whether Productboard made a new feature: it
        // is also true when an earlier attempt's sub-feature was found and updated.
        created = !link;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return SyncResult({.success = true, .created = created, .error = std::nullopt});

    // A handler cannot await, so the failure is recorded here; an error while recording it
    // reaches the caller.
    const QString text = async::describe(failure);
    // The described text goes into the row and the result's error; the summary is returned beside
    // it as errorSummary and is not stored.
    const QString summary = failureSummary(failure);
    _log(QStringLiteral("ERROR pushing ") + title + QStringLiteral(": ") + text);
    _log(QStringLiteral("Stack trace: not available"));
    // Read again because the try block may have added the intent row since the first look. A first
    // push that failed earlier, for example while fetching statuses, has no row, and its error is
    // only returned.
    const std::optional<ProductboardMilestoneLink> link =
        co_await database->getProductboardLinkByMilestone(milestone.id());
    if (link) {
        // The ids are copied from the row, not from this push's arguments. If the very first
        // creation times out, the row keeps its empty sub-feature id with status "error", and the
        // next push searches under the parent before creating.
        ProductboardMilestoneLinksCompanion row{
            .id = link->id,
            .milestoneId = milestone.id(),
            .pbSubFeatureId = link->pbSubFeatureId,
            .pbFeatureId = link->pbFeatureId,
            .pbFeatureName = link->pbFeatureName,
            .lastSyncedAt = clock::now().toMSecsSinceEpoch(),
            .syncStatus = QStringLiteral("error"),
            .lastError = std::optional<QString>(text),
        };
        co_await database->upsertProductboardLink(std::move(row));
    }
    co_return SyncResult({.success = false, .created = false, .error = text, .errorSummary = summary});
}

// Adds the two Productboard ids to the milestone's GitHub issue by reading its body, inserting the
// markers and sending the body back. Its failures are logged and go no further, so a push that has
// reached Productboard still counts as successful when GitHub refuses.
QCoro::Task<> ProductboardSyncService::_writeProductboardMetadataToGitHub(MilestoneEntity milestone,
                                                                          QString subFeatureId, QString parentFeatureId)
{
    const std::shared_ptr<AppDatabase> database = database_;
    const std::shared_ptr<GitHubClient> github = github_;
    std::exception_ptr failure;
    try {
        const std::optional<PlanningRepository> repository =
            co_await database->getPlanningRepoById(milestone.planningRepoId());
        if (!repository) {
            _log(QStringLiteral("WARNING: Could not find planning repo for milestone ") + milestone.id());
            co_return;
        }
        if (!repository->owner || !repository->name) {
            _log(QStringLiteral("WARNING: Planning repo missing owner or name"));
            co_return;
        }
        const qint64 number = milestone.issueNumber();
        // getIssue and updateIssue are given an int, so a number such as 2147483648 would be cut
        // to a different value and could address another issue. The exception is caught below and
        // ends as a logged warning.
        if (number < 0 || number > std::numeric_limits<int>::max())
            throw AppException(QStringLiteral("Invalid issue number: ") + QString::number(number));
        const int issueNumber = static_cast<int>(number);

        const nlohmann::ordered_json issue =
            co_await github->getIssue(*repository->owner, *repository->name, issueNumber);
        // GitHub gives a null body for an issue without text. Anything that is not a string leaves
        // this empty, and the markers are then added to an empty body.
        QString body;
        if (issue.is_object()) {
            const auto found = issue.find("body");
            if (found != issue.end() && found->is_string())
                body = QString::fromStdString(found->get<std::string>());
        }
        const QString updated = ProductboardIssueMarkers::withMarkers(body, subFeatureId, parentFeatureId);
        co_await github->updateIssue(*repository->owner, *repository->name, issueNumber, updated);
        _log(QStringLiteral("Wrote Productboard metadata to GitHub issue #") + QString::number(issueNumber));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        _log(QStringLiteral("WARNING: Failed to write Productboard metadata to GitHub: ") + async::describe(failure));
}

// ---- the description ----------------------------------------------------------------------------

QString ProductboardSyncService::_buildDescription(const MilestoneEntity& milestone,
                                                   const QList<ContributorInfo>& contributors,
                                                   const std::optional<QDateTime>& actualStart)
{
    // Builds the HTML from the milestone's current state, and every free text passes through
    // _escapeHtml before it is joined in. Sections without content are left out, except Progress,
    // Dates and Must Have, which are always present.
    const qint64 mustPoints = milestone.mustPoints();
    const qint64 completedMust = milestone.completedMustPoints();
    const QString mustFigures = QString::number(completedMust) + QLatin1Char('/') + QString::number(mustPoints);
    QString html;

    if (milestone.description() && !milestone.description()->isEmpty())
        html += QStringLiteral("<p>") + _escapeHtml(*milestone.description()) + QStringLiteral("</p><hr/>");

    // With 13 of 21 points done this reads "13/21 points (62%)"; without Must points it reads "0/0
    // points (0%)" when none are completed.
    html += QStringLiteral("<p><b>Progress:</b> ") + mustFigures + QStringLiteral(" points (")
            + QString::number(roundedPercent(completedMust, mustPoints)) + QStringLiteral("%)</p>");

    html += QStringLiteral("<p><b>Dates</b></p><ul>");
    // A start seen in the issues' activity is stated as fact, the milestone's own one as an
    // estimate. With neither, the list begins at the deadline.
    if (actualStart)
        html += QStringLiteral("<li>Started: ") + _formatDate(*actualStart) + QStringLiteral("</li>");
    else if (const std::optional<QDateTime> start = milestone.startDate())
        html += QStringLiteral("<li>Estimated Start: ") + _formatDate(*start) + QStringLiteral("</li>");
    if (const std::optional<QDateTime>& commit = milestone.commitDate()) {
        html += QStringLiteral("<li>Deadline: ") + _formatDate(*commit) + QStringLiteral("</li>");
        const std::optional<QDateTime> predicted = milestone.predictedCompletionDate(kDescriptionVelocity);
        // Shown only when the prediction is strictly later than the deadline, so a milestone that
        // is on time or cannot be predicted gets no extra line.
        if (predicted && *predicted > *commit)
            html +=
                QStringLiteral("<li>Predicted: ") + _formatDate(*predicted) + QStringLiteral(" <i>(at risk)</i></li>");
    } else {
        html += QStringLiteral("<li>Deadline: Not set (refinement phase)</li>");
    }
    html += QStringLiteral("</ul>");

    const QList<SlippageRiskEntity>& risks = milestone.slippageRisks();
    if (!risks.isEmpty()) {
        html += QStringLiteral("<p><b>Risks</b></p><ul>");
        // Takes the first three in the milestone's own order; nothing is sorted by severity here.
        for (qsizetype i = 0; i < risks.size() && i < kMaxRisksShown; ++i)
            html += QStringLiteral("<li>") + _escapeHtml(risks[i].title()) + QStringLiteral("</li>");
        html += QStringLiteral("</ul>");
    }

    QStringList team;
    // The limit counts the names taken, not the contributors looked at: someone with another role
    // uses up none of the five places.
    for (const ContributorInfo& contributor : contributors) {
        if (team.size() >= kMaxTeamShown)
            break;
        // A commit's actor can be a free-text git name, so it is escaped like every other value.
        if (isNamedInTeam(contributor))
            team << _escapeHtml(contributor.login());
    }
    if (!team.isEmpty())
        html += QStringLiteral("<p><b>Team:</b> ") + team.join(QStringLiteral(", ")) + QStringLiteral("</p>");

    html += QStringLiteral("<hr/>");
    html += QStringLiteral("<p><b>Must Have (") + mustFigures + QStringLiteral(" pts)</b></p>");
    const QList<IssueReferenceEntity> must = milestone.mustHave();
    if (must.isEmpty()) {
        html += QStringLiteral("<p><i>No issues added yet</i></p>");
    } else {
        html += QStringLiteral("<ul>");
        for (const IssueReferenceEntity& reference : must)
            html += _writeIssueHtml(reference);
        html += QStringLiteral("</ul>");
    }

    const QList<IssueReferenceEntity> stretch = milestone.stretch();
    if (!stretch.isEmpty()) {
        qint64 completedStretch = 0;
        for (const IssueReferenceEntity& reference : stretch) {
            // Only closed issues count, and one without points adds 0: closed with 3, closed
            // without points and open with 5 give 3.
            if (reference.state() == IssueState::closed)
                completedStretch += reference.storyPoints().value_or(0);
        }
        html += QStringLiteral("<p><b>Stretch (") + QString::number(completedStretch) + QLatin1Char('/')
                + QString::number(milestone.stretchPoints()) + QStringLiteral(" pts)</b></p><ul>");
        for (const IssueReferenceEntity& reference : stretch)
            html += _writeIssueHtml(reference);
        html += QStringLiteral("</ul>");
    }
    return html;
}

// Writes one list entry: a closed 3-point issue reads "[x]", its linked title and "(3 pts)". A
// missing title becomes "Untitled", so the link always has something to click, and missing points
// leave the brackets out.
QString ProductboardSyncService::_writeIssueHtml(const IssueReferenceEntity& reference)
{
    QString line = QStringLiteral("<li>");
    line += reference.state() == IssueState::closed ? QStringLiteral("[x]") : QStringLiteral("[ ]");
    // The address is built from owner and name as written in the issue body: escaped too.
    line += QStringLiteral(" <a href=\"") + _escapeHtml(reference.url()) + QStringLiteral("\">");
    line += _escapeHtml(reference.title().value_or(QStringLiteral("Untitled"))) + QStringLiteral("</a>");
    if (reference.storyPoints())
        line += QStringLiteral(" (") + QString::number(*reference.storyPoints()) + QStringLiteral(" pts)");
    if (reference.isBlocked())
        line += QStringLiteral(" <i>Blocked</i>");
    line += QStringLiteral("</li>");
    return line;
}

QString ProductboardSyncService::_escapeHtml(const QString& text)
{
    QString escaped = text;
    // The ampersand must be replaced first. Done last, it would also hit the entities made by the
    // other steps and turn "&lt;" into "&amp;lt;", which shows as code instead of "<".
    escaped.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    escaped.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    escaped.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    // Needed for the address in _writeIssueHtml, which stands between double quotes: a raw quote
    // would end the attribute early.
    escaped.replace(QLatin1Char('"'), QStringLiteral("&quot;"));
    return escaped;
}

// Gives a short date such as "Mar 7", with fixed English month names and no year. The day is the
// local one: 23:30 UTC on 6 March reads "Mar 7" where local time is an hour ahead.
QString ProductboardSyncService::_formatDate(const QDateTime& date)
{
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const QDate day = date.toLocalTime().date();
    const int month = day.month();
    // An invalid date has month 0, which would index before the start of the array; it gives empty
    // text instead.
    if (month < 1 || month > 12)
        return QString();
    return QLatin1String(months[month - 1]) + QLatin1Char(' ') + QString::number(day.day());
}

// Picks the status for a newly linked sub-feature: the first done status for a completed
// milestone, the first in-progress status for every other state. The order of the list decides
// between several candidates, and without a match no status is sent.
std::optional<ProductboardStatus> ProductboardSyncService::_mapStatus(MilestoneState state,
                                                                      const QList<ProductboardStatus>& statuses)
{
    const bool completed = state == MilestoneState::completed;
    for (const ProductboardStatus& status : statuses) {
        if (completed ? status.isDone() : status.isInProgress())
            return status;
    }
    return std::nullopt;
}

}  // namespace kestrune

namespace kestrune {

const Provider<std::shared_ptr<ProductboardSyncService>> productboardSyncServiceProvider{
    "productboardSyncServiceProvider", [](Ref& ref) {
        // All dependencies are watched, so a change in one of them builds a new service around the
        // current objects. The id source is not passed and falls to the constructor's default.
        auto database = ref.watch(databaseProvider);
        auto client = ref.watch(productboardClientProvider);
        auto github = ref.watch(githubClientProvider);
        auto issueActivity = ref.watch(issueActivityServiceProvider);
        return std::make_shared<ProductboardSyncService>(std::move(database), std::move(client), std::move(github),
                                                         std::move(issueActivity), ref.watch(tokenStorageProvider));
    }};

}  // namespace kestrune
