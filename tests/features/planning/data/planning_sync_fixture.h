#pragma once
// The planning sync service over a database on a temporary file and GitHub played in process,
// with ids that tell milestones ("m-N", made by the planning data repository) from references and
// links ("r-N", made by the sync) and a fixed clock.

#include "features/planning/data/issue_activity_service.h"
#include "features/planning/data/planning_data_repository.h"
#include "features/planning/data/planning_sync_service.h"
#include "platform/async/task.h"
#include "support/fake_github.h"
#include "support/fixed_clock.h"
#include "support/log_capture.h"
#include "support/milestone_builders.h"
#include "support/stored_values.h"
#include "support/temp_data_folder.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace kestrune::test {

class PlanningSyncTest : public ::testing::Test {
protected:
    using Json = nlohmann::ordered_json;

    static inline const QString kIssueList = QStringLiteral("GET /repos/acme/plan/issues");

    // A milestone body with every header line; `commit` as written, so a test can break it.
    static QString body(const QString& commit, const QStringList& must, const QStringList& stretch = {},
                        const QString& extra = {})
    {
        QString text = QStringLiteral("Description: Ship it\nStart: 2024-05-01\nCommit: ") + commit
                       + QStringLiteral("\nTarget: 2024-06-28\nOwner: @alice\n\n## Must\n");
        for (const QString& line : must)
            text += QStringLiteral("- ") + line + QLatin1Char('\n');
        text += QStringLiteral("\n## Stretch\n");
        for (const QString& line : stretch)
            text += QStringLiteral("- ") + line + QLatin1Char('\n');
        return text + extra;
    }

    static Json issue(qint64 number, const QString& title, const QString& text)
    {
        return Json{{"number", number},
                    {"title", title.toStdString()},
                    {"body", text.toStdString()},
                    {"labels", Json::array({Json{{"name", "pm:milestone"}}})}};
    }

    void serveIssues(const std::vector<Json>& issues) { github.answer(kIssueList, Json(issues)); }

    // One referenced issue as GitHub describes it.
    void serveIssue(const QString& repo, qint64 number, const char* state, Json labels = Json::array())
    {
        github.answer(QStringLiteral("GET /repos/acme/%1/issues/%2").arg(repo).arg(number),
                      Json{{"number", number},
                           {"state", state},
                           {"title", QStringLiteral("%1 issue %2").arg(repo).arg(number).toStdString()},
                           {"labels", std::move(labels)}});
    }

    // The Project's story points, one page of items, each an issue of acme/<repo> with its "Points".
    struct ProjectPoints {
        const char* repo;
        qint64 number;
        qint64 points;
    };
    void serveProjectPoints(const std::vector<ProjectPoints>& items)
    {
        Json nodes = Json::array();
        for (const ProjectPoints& item : items) {
            nodes.push_back(
                Json{{"content",
                      {{"number", item.number}, {"repository", {{"owner", {{"login", "acme"}}}, {"name", item.repo}}}}},
                     {"fieldValues",
                      {{"nodes", Json::array({Json{{"number", item.points}, {"field", {{"name", "Points"}}}}})}}}});
        }
        github.answer("graphql points", Json{{"data",
                                              {{"node",
                                                {{"items",
                                                  {{"pageInfo", {{"hasNextPage", false}, {"endCursor", nullptr}}},
                                                   {"nodes", std::move(nodes)}}}}}}}});
    }

    // The reports of one sync, one line each; a failure is rethrown. `unrefreshed` gets what the
    // sync gives back.
    std::vector<std::string> sync(std::optional<QString> projectId = std::nullopt)
    {
        std::vector<std::string> reports;
        unrefreshed = async::waitFor(service->syncPlanningData(
            [&reports](const PlanningSyncProgress& p) {
                reports.push_back(p.phase().toStdString() + " " + std::to_string(p.current()) + "/"
                                  + std::to_string(p.total()) + " " + p.message().toStdString());
            },
            QStringLiteral("acme"), QStringLiteral("plan"), QStringLiteral("p1"), std::move(projectId)));
        return reports;
    }

    QList<MilestoneEntity> milestones() { return async::waitFor(planning->getMilestonesByPlanningRepo("p1")); }

    MilestoneEntity milestoneNumbered(qint64 number)
    {
        for (const MilestoneEntity& milestone : milestones()) {
            if (milestone.issueNumber() == number)
                return milestone;
        }
        throw std::runtime_error("no milestone numbered " + std::to_string(number));
    }

    // "owner/name#number" of the stored references of a milestone, in stored order.
    QStringList referenceKeys(const MilestoneEntity& milestone)
    {
        QStringList keys;
        for (const IssueReferenceEntity& reference : milestone.issueReferences())
            keys << reference.fullReference();
        return keys;
    }

    // A stored milestone of "p1" with one reference and one risk.
    QString storeMilestone(const QString& id, qint64 number, MilestoneState state = MilestoneState::active,
                           std::optional<QDateTime> baselineCapturedAt = std::nullopt)
    {
        const std::optional<qint64> count = baselineCapturedAt ? std::optional<qint64>(2) : std::nullopt;
        const std::optional<qint64> points = baselineCapturedAt ? std::optional<qint64>(8) : std::nullopt;
        async::waitFor(planning->upsertMilestone(id, "p1", number, "Stored", std::nullopt, std::nullopt, std::nullopt,
                                                 std::nullopt, std::nullopt, state, {}, count, points,
                                                 baselineCapturedAt));
        const QList<IssueReferenceEntity> references{issueReferenceWith({
            .id = id + "-ref",
            .milestoneId = id,
            .issueNumber = 99,
            .state = IssueState::closed,
            .title = QStringLiteral("Old"),
            .storyPoints = 3,
            .isBlocked = true,
        })};
        async::waitFor(planning->upsertIssueReferences(id, references));
        const QList<SlippageRiskEntity> risks{slippageRiskWith({
            .id = id + "-risk",
            .milestoneId = id,
            .riskType = SlippageRiskType::blocked,
            .title = QStringLiteral("Blocked"),
            .detectedAt = clock.now(),
        })};
        async::waitFor(planning->upsertSlippageRisks(id, risks));
        return id;
    }

    std::optional<ProductboardMilestoneLink> link(const QString& milestoneId)
    {
        return async::waitFor(database->getProductboardLinkByMilestone(milestoneId));
    }

    qint64 count(const QString& table) { return test::rowCount(*database, table); }

    // The number of references the last sync() could not refresh.
    qint64 unrefreshed = -1;
    TempDataFolder dataFolder;
    FixedClock clock{localTime(2024, 5, 6, 9, 30, 0, 250)};
    LogCapture capture;
    std::shared_ptr<AppDatabase> database = std::make_shared<AppDatabase>();
    int milestoneIds = 0;
    int otherIds = 0;
    std::shared_ptr<PlanningDataRepository> planning = std::make_shared<PlanningDataRepository>(
        database, [this] { return QStringLiteral("m-%1").arg(++milestoneIds); });
    FakeGitHub github;
    std::shared_ptr<IssueActivityService> activities = std::make_shared<IssueActivityService>(database, github.client);
    std::shared_ptr<PlanningSyncService> service = std::make_shared<PlanningSyncService>(
        github.client, planning, activities, database, [this] { return QStringLiteral("r-%1").arg(++otherIds); });
};

}  // namespace kestrune::test
