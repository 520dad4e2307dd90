#pragma once
// Brings the milestones of one planning repository from GitHub into the local database: reads the
// issues labelled "pm:milestone", stores the valid ones with their issue references and Productboard
// links, removes stored milestones that did not come back, then resolves every reference on GitHub
// (state, title, blocked flag, story points) and records the activity of each resolved issue.

#include "core/database/database.h"
#include "core/network/github_client.h"
#include "features/planning/data/issue_activity_service.h"
#include "features/planning/data/planning_data_repository.h"
#include "features/planning/data/planning_parser.h"
#include "features/planning/domain/planning_sync_progress.h"

#include <QCoroTask>
#include <QHash>
#include <QString>
#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>

namespace kestrune {

class PlanningSyncService : public std::enable_shared_from_this<PlanningSyncService> {
public:
    using ProgressCallback = std::function<void(const PlanningSyncProgress&)>;

    // The one page of labelled issues GitHub is asked for.
    static constexpr qsizetype kIssuePageSize = 100;

    // Made through std::make_shared: a running sync keeps the service alive. `newId` gives the id
    // of every new milestone, reference and link (a random version-4 UUID unless a test says
    // otherwise).
    PlanningSyncService(std::shared_ptr<GitHubClient> github, std::shared_ptr<PlanningDataRepository> planning,
                        std::shared_ptr<IssueActivityService> activities, std::shared_ptr<AppDatabase> database,
                        std::function<QString()> newId = defaultNewId());

    // Reports three steps to `onProgress`. Stores every labelled issue whose body parses without
    // an error as a milestone (stored ones keep their id, state and baseline) with freshly made
    // references, each carrying what the last sync resolved for the same issue in the same section
    // of that milestone (state, title, blocked flag, points). Deletes the stored milestones that did
    // not come back (none when GitHub's page was full, since the rest of the list is unseen), then
    // resolves the references. Gives the number of references whose lookup failed and that kept
    // what they carried (logged when above 0). A failed issue list, a list item without a whole
    // "number" or a text "title", and every database failure end the sync; what was written
    // before stays.
    QCoro::Task<qint64> syncPlanningData(ProgressCallback onProgress, QString owner, QString repo,
                                         QString planningRepoId, std::optional<QString> projectId);

    // A new repository of that name for the signed-in user; GitHub's description of it unchanged.
    QCoro::Task<nlohmann::ordered_json> createPlanningRepo(QString name);

private:
    static std::function<QString()> defaultNewId();

    // Looks every stored reference of the planning repository up on GitHub, one at a time, grouped
    // by repository; `linePoints` holds the points of the lines of the references just written.
    // A reference whose issue is gone (404, 410) becomes unresolved with its line's points; one
    // whose lookup fails otherwise stays as it was written and counts in the result. Neither syncs
    // activity. A failed activity sync is logged and passed over; while the Project's points cannot
    // be had, each resolved reference without points in its line keeps the points it carries.
    QCoro::Task<qint64> _resolveIssueReferences(QString planningRepoId, std::optional<QString> projectId,
                                                QHash<QString, std::optional<qint64>> linePoints);
    // Records the milestone's Productboard sub-feature unless the stored link already names it.
    QCoro::Task<> _syncProductboardLink(QString milestoneId, std::optional<QString> parentId, QString featureId);

    std::shared_ptr<GitHubClient> github_;
    std::shared_ptr<PlanningDataRepository> planning_;
    std::shared_ptr<IssueActivityService> activities_;
    std::shared_ptr<AppDatabase> database_;
    PlanningParser parser_;
    std::function<QString()> newId_;
};

}  // namespace kestrune
