#pragma once
// A workspace's Productboard connection and the push of planning milestones to it: the settings
// row with the token kept in the keychain, the connection test, the feature and status lists, and
// the push that creates or updates a milestone's sub-feature, records the link and, on the first
// push, writes the Productboard ids into the milestone issue as markers. Progress of a push goes
// to the diagnostic log under "ProductboardSync"; no line carries a token.

#include "core/auth/token_storage.h"
#include "core/database/database.h"
#include "core/database/database_provider.h"
#include "core/network/github_client.h"
#include "features/planning/data/issue_activity_service.h"
#include "features/planning/data/issue_activity_service_provider.h"
#include "features/planning/domain/contributor_info.h"
#include "features/planning/domain/milestone.h"
#include "features/productboard/data/productboard_client.h"
#include "features/productboard/domain/productboard_feature.h"
#include "features/productboard/domain/sync_result.h"
#include "platform/providers/providers.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace kestrune {

class ProductboardSyncService {
public:
    // The keychain key of a workspace's token is this prefix followed by the workspace's id.
    static constexpr auto tokenKeyPrefix = "productboard_api_token_";

    // `newId` gives the id of every new row (a random version-4 UUID unless a test says otherwise).
    ProductboardSyncService(std::shared_ptr<AppDatabase> database, std::shared_ptr<ProductboardClient> client,
                            std::shared_ptr<GitHubClient> github, std::shared_ptr<IssueActivityService> issueActivity,
                            std::shared_ptr<TokenStorage> tokens, std::function<QString()> newId = defaultNewId());

    // The workspace's row with its token from the keychain in `apiToken` (the empty text when the
    // keychain holds none); null without a row. A token still in the row's column is moved to the
    // keychain first and the column blanked. Connected means: a row whose `apiToken` is not empty.
    QCoro::Task<std::optional<ProductboardConfig>> getConfig(QString workspaceId);
    // Keeps `apiToken` in the keychain (the empty token removes the key: a failure to remove it
    // reaches the caller) and writes the row with an empty token column and no product or default
    // feature; a stored last-synced time stays.
    QCoro::Task<> saveConfig(QString apiToken, QString workspaceId);
    // Whether Productboard accepts the workspace's token; false, with nothing sent, when the
    // workspace is not connected.
    QCoro::Task<bool> testConnection(QString workspaceId);
    // Fail with "Exception: Productboard not configured" when the workspace is not connected.
    QCoro::Task<QList<ProductboardFeature>> getFeatures(QString workspaceId);
    QCoro::Task<QList<ProductboardStatus>> getStatuses(QString workspaceId);
    // One feature by its id (the push dialog names a linked parent that the listing left out).
    QCoro::Task<ProductboardFeature> getFeature(QString workspaceId, QString featureId);
    // The milestone's link; null also while its creation was never confirmed.
    QCoro::Task<std::optional<ProductboardMilestoneLink>> getLink(QString milestoneId);
    // Creates the milestone's sub-feature under `parentFeatureId`, or updates the linked one, and
    // records the link. Before a creation a link row without a sub-feature records that it was
    // asked for; a push that finds such a row (the earlier one never heard back) first looks for a
    // sub-feature of the milestone's title under that parent and updates it instead of making a
    // second one. A failed push is reported in the result (and on an existing link row), never
    // raised; only a failure to read the configuration, or to record a failure, reaches the
    // caller.
    QCoro::Task<SyncResult> pushMilestone(MilestoneEntity milestone, QString parentFeatureId,
                                          std::optional<QString> parentFeatureName,
                                          std::optional<ProductboardStatus> initialStatus,
                                          std::optional<QList<ProductboardStatus>> statuses, QString workspaceId);
    // Forgets the Productboard token of every workspace that has a row or a configuration. The
    // keychain cannot list its keys, so this runs before the rows are cleared. Every key is tried;
    // the first failure is raised afterwards. `forgotten`, when given, is called after each key
    // that was forgotten.
    QCoro::Task<> deleteAllTokens(std::function<void()> forgotten = {});

private:
    friend class ProductboardSyncServiceTestAccess;

    // The description of the milestone's sub-feature, one HTML text without line breaks.
    static QString _buildDescription(const MilestoneEntity& milestone, const QList<ContributorInfo>& contributors,
                                     const std::optional<QDateTime>& actualStart);
    // One "<li>" line for an issue reference.
    static QString _writeIssueHtml(const IssueReferenceEntity& reference);
    // "&", "<", ">" and the double quote as entities; single quotes stay.
    static QString _escapeHtml(const QString& text);
    // "Mar 7": the English month abbreviation and the day without a leading zero.
    static QString _formatDate(const QDateTime& date);
    // The first done status for a completed milestone, else the first in-progress one; none when
    // no status qualifies.
    static std::optional<ProductboardStatus> _mapStatus(MilestoneState state,
                                                        const QList<ProductboardStatus>& statuses);
    static QString _tokenKey(const QString& workspaceId);

    static std::function<QString()> defaultNewId();
    static void _log(const QString& message);
    // The client's token for the workspace, or "Productboard not configured".
    QCoro::Task<> _useWorkspaceToken(QString workspaceId);
    // Writes the markers into the milestone issue; every failure is only logged.
    QCoro::Task<> _writeProductboardMetadataToGitHub(MilestoneEntity milestone, QString subFeatureId,
                                                     QString parentFeatureId);

    std::shared_ptr<AppDatabase> database_;
    std::shared_ptr<ProductboardClient> client_;
    std::shared_ptr<GitHubClient> github_;
    std::shared_ptr<IssueActivityService> issueActivity_;
    std::shared_ptr<TokenStorage> tokens_;
    std::function<QString()> newId_;
};

extern const Provider<std::shared_ptr<ProductboardSyncService>> productboardSyncServiceProvider;

}  // namespace kestrune
