#include "features/planning/data/planning_sync_service.h"

#include "core/network/json_kind.h"
#include "features/planning/domain/parse_warning.h"
#include "platform/async/task.h"
#include "platform/base/clock.h"
#include "platform/base/ids.h"
#include "platform/base/log.h"
#include "platform/http/http_error.h"
#include "platform/records/errors.h"

#include <QHash>
#include <QSet>
#include <QStringList>

#include <exception>
#include <limits>
#include <utility>

namespace kestrune {

namespace planning_sync {
namespace {

using Json = nlohmann::ordered_json;

const QString kLogPrefix = QStringLiteral("[Planning Sync] ");
const QString kMilestonesPhase = QStringLiteral("milestones");
const QString kResolutionPhase = QStringLiteral("resolution");
constexpr qint64 kSteps = 2;

PlanningSyncProgress progress(const QString& phase, qint64 current, const QString& message)
{
    return PlanningSyncProgress({.phase = phase, .current = current, .total = kSteps, .message = message});
}

[[noreturn]] void wrongIssueMember(const char* key, const char* expected, const Json& found)
{
    throw TypeError(QStringLiteral("Expected \"%1\" of a milestone issue in GitHub's answer to be %2, found %3")
                        .arg(QLatin1StringView(key), QLatin1StringView(expected), jsonKind(found)));
}

// What the sync reads of one labelled issue.
struct MilestoneIssue {
    qint64 number = 0;
    QString title;
    QString body;
};

MilestoneIssue readMilestoneIssue(const Json& issue)
{
    if (!issue.is_object())
        throw TypeError(QStringLiteral("Expected a milestone issue in GitHub's answer to be an object, found %1")
                            .arg(jsonKind(issue)));
    MilestoneIssue read;
    const auto number = issue.find("number");
    if (number == issue.end() || !number->is_number_integer())
        wrongIssueMember("number", "a whole number", number == issue.end() ? Json() : *number);
    if (number->is_number_unsigned()) {
        const auto value = number->get<std::uint64_t>();
        if (value > static_cast<std::uint64_t>(std::numeric_limits<qint64>::max()))
            wrongIssueMember("number", "a whole number in range", *number);
        read.number = static_cast<qint64>(value);
    } else {
        read.number = number->get<qint64>();
    }
    const auto title = issue.find("title");
    if (title == issue.end() || !title->is_string())
        wrongIssueMember("title", "a text", title == issue.end() ? Json() : *title);
    read.title = QString::fromStdString(title->get<std::string>());
    const auto body = issue.find("body");
    if (body != issue.end() && !body->is_null()) {
        if (!body->is_string())
            wrongIssueMember("body", "a text", *body);
        read.body = QString::fromStdString(body->get<std::string>());
    }
    return read;
}

std::optional<QDateTime> localMidnight(const std::optional<QDate>& date)
{
    if (!date)
        return std::nullopt;
    return date->startOfDay();
}

// What makes a stored reference the same as a freshly parsed one of the same milestone.
QString carryKey(IssueReferenceSection section, const QString& owner, const QString& repo, qint64 number)
{
    return section.name() + QLatin1Char(' ') + owner + QLatin1Char('/') + repo + QLatin1Char('#')
           + QString::number(number);
}

// One reference per Must line, then one per Stretch line, under new ids. Each carries what the
// last sync found of the same issue in the same section (`stored`, the milestone's references as
// stored), so that nothing reads as unresolved while resolution runs or after a lookup fails; the
// line's own points, when it has any, come first. `linePoints` gets each new id's line points, and
// `movedActivities` the stored reference whose activities each new one takes over until its own
// are fetched: a sync cut off in between loses none.
QList<IssueReferenceEntity> freshReferences(const ParsedMilestone& parsed, const QString& milestoneId,
                                            const QList<IssueReferenceEntity>& stored,
                                            const std::function<QString()>& newId,
                                            QHash<QString, std::optional<qint64>>& linePoints,
                                            QHash<QString, QString>& movedActivities)
{
    QHash<QString, IssueReferenceEntity> carried;
    for (const IssueReferenceEntity& reference : stored) {
        const QString key =
            carryKey(reference.section(), reference.repoOwner(), reference.repoName(), reference.issueNumber());
        if (!carried.contains(key))
            carried.insert(key, reference);
    }

    QList<IssueReferenceEntity> references;
    QSet<QString> handedOver;
    auto add = [&](const QList<ParsedIssueReference>& lines, IssueReferenceSection section) {
        for (const ParsedIssueReference& line : lines) {
            IssueReferenceEntity reference({
                .id = newId(),
                .milestoneId = milestoneId,
                .section = section,
                .repoOwner = line.owner(),
                .repoName = line.repo(),
                .issueNumber = line.issueNumber(),
                .state = std::nullopt,
                .title = std::nullopt,
                .storyPoints = line.storyPoints(),
                .isBlocked = false,
            });
            const QString key = carryKey(section, line.owner(), line.repo(), line.issueNumber());
            const auto last = carried.constFind(key);
            if (last != carried.constEnd()) {
                // A line given twice hands the activities to its first reference only.
                if (!handedOver.contains(key)) {
                    handedOver.insert(key);
                    movedActivities.insert(reference.id(), last->id());
                }
                reference = reference.copyWith({
                    .state = last->state(),
                    .title = last->title(),
                    .storyPoints = line.storyPoints() ? line.storyPoints() : last->storyPoints(),
                    .isBlocked = last->isBlocked(),
                });
            }
            linePoints.insert(reference.id(), line.storyPoints());
            references.append(std::move(reference));
        }
    };
    add(parsed.mustReferences(), IssueReferenceSection::must);
    add(parsed.stretchReferences(), IssueReferenceSection::stretch);
    return references;
}

QString repositoryKey(const IssueReferenceEntity& reference)
{
    return reference.repoOwner() + QLatin1Char('/') + reference.repoName();
}

QString pointsKey(const IssueReferenceEntity& reference)
{
    return repositoryKey(reference) + QLatin1Char('#') + QString::number(reference.issueNumber());
}

// The Project's points of every issue, or nothing when they are not known: the request failed.
// Without a Project there are none.
using ProjectPoints = std::optional<StoryPointsMap>;

// True when the label's name (its "name" when it is an object, else its text form) holds
// "blocked" in any letter case. A label object without a text name does not block.
bool _isIssueBlocked(const Json& label)
{
    QString name;
    if (label.is_object()) {
        const auto it = label.find("name");
        if (it == label.end() || !it->is_string())
            return false;
        name = QString::fromStdString(it->get<std::string>());
    } else if (label.is_string()) {
        name = QString::fromStdString(label.get<std::string>());
    } else {
        name = QString::fromStdString(label.dump());
    }
    return name.toLower().contains(QLatin1String("blocked"));
}

// `reference` with what GitHub says of its issue. `linePoints` are the points its line gives,
// which come first; then the Project's, or, while those are not known, the points it carries.
// Throws when the answer cannot be read.
IssueReferenceEntity resolvedReference(const IssueReferenceEntity& reference, const Json& issue,
                                       std::optional<qint64> linePoints, const ProjectPoints& projectPoints)
{
    if (!issue.is_object())
        throw TypeError(
            QStringLiteral("Expected an issue in GitHub's answer to be an object, found %1").arg(jsonKind(issue)));
    const auto state = issue.find("state");
    const bool closed = state != issue.end() && state->is_string() && state->get<std::string>() == "closed";
    const auto title = issue.find("title");
    if (title == issue.end() || !title->is_string())
        throw TypeError(QStringLiteral("Expected \"title\" of an issue in GitHub's answer to be a text, found %1")
                            .arg(jsonKind(title == issue.end() ? Json() : *title)));
    bool blocked = false;
    const auto labels = issue.find("labels");
    if (labels != issue.end() && !labels->is_null()) {
        if (!labels->is_array())
            throw TypeError(QStringLiteral("Expected \"labels\" of an issue in GitHub's answer to be a list, found %1")
                                .arg(jsonKind(*labels)));
        for (const Json& label : *labels)
            blocked = blocked || _isIssueBlocked(label);
    }
    std::optional<qint64> points = linePoints;
    if (!points && !projectPoints) {
        points = reference.storyPoints();
    } else if (!points) {
        const auto it = projectPoints->find(pointsKey(reference));
        if (it != projectPoints->end())
            points = it->second;
    }
    return reference.copyWith({
        .state = std::optional<IssueState>(closed ? IssueState::closed : IssueState::open),
        .title = std::optional<QString>(QString::fromStdString(title->get<std::string>())),
        .storyPoints = points,
        .isBlocked = blocked,
    });
}

// True when a failed lookup says there is no issue to read: GitHub answered that it is not there
// (404) or gone (410), or the reference cannot name one (a number out of range, a name that is
// no path segment). Any other failure says nothing of the issue.
bool issueIsGone(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const HttpError& error) {
        const int status = error.response() ? error.response()->status : 0;
        return error.kind() == HttpError::Kind::BadResponse && (status == 404 || status == 410);
    } catch (const ArgumentError&) {
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace
}  // namespace planning_sync

PlanningSyncService::PlanningSyncService(std::shared_ptr<GitHubClient> github,
                                         std::shared_ptr<PlanningDataRepository> planning,
                                         std::shared_ptr<IssueActivityService> activities,
                                         std::shared_ptr<AppDatabase> database, std::function<QString()> newId)
    : github_(std::move(github)),
      planning_(std::move(planning)),
      activities_(std::move(activities)),
      database_(std::move(database)),
      newId_(std::move(newId))
{
}

std::function<QString()> PlanningSyncService::defaultNewId()
{
    return [] { return ids::newUuid(); };
}

QCoro::Task<nlohmann::ordered_json> PlanningSyncService::createPlanningRepo(QString name)
{
    std::shared_ptr<GitHubClient> github = github_;
    co_return co_await github->createRepository(std::move(name));
}

QCoro::Task<qint64> PlanningSyncService::syncPlanningData(ProgressCallback onProgress, QString owner, QString repo,
                                                          QString planningRepoId, std::optional<QString> projectId)
{
    // The service stays alive for the whole sync, whoever else lets go of it.
    const std::shared_ptr<PlanningSyncService> self = shared_from_this();
    auto report = [&onProgress](const PlanningSyncProgress& value) {
        if (onProgress)
            onProgress(value);
    };

    report(planning_sync::progress(planning_sync::kMilestonesPhase, 0, QStringLiteral("Fetching milestones...")));

    const QList<MilestoneEntity> stored = co_await self->planning_->getMilestonesByPlanningRepo(planningRepoId);
    QHash<qint64, MilestoneEntity> storedByNumber;
    for (const MilestoneEntity& milestone : stored)
        storedByNumber.insert(milestone.issueNumber(), milestone);

    const GitHubJsonList issues = co_await self->github_->getIssuesByLabel(owner, repo);
    const QString parsing = QStringLiteral("Parsing %1 milestones...").arg(static_cast<qsizetype>(issues.size()));
    report(planning_sync::progress(planning_sync::kMilestonesPhase, 1, parsing));

    QSet<qint64> seen;
    QHash<QString, std::optional<qint64>> linePoints;
    for (const nlohmann::ordered_json& issue : issues) {
        const planning_sync::MilestoneIssue read = planning_sync::readMilestoneIssue(issue);
        const ParsedMilestone parsed = self->parser_.parseMilestone(read.title, read.body);
        if (ParseWarningListExtension::hasErrors(parsed.warnings()))
            continue;
        seen.insert(read.number);

        const auto found = storedByNumber.constFind(read.number);
        std::optional<QString> id;
        MilestoneState state = MilestoneState::active;
        std::optional<qint64> initialMustCount;
        std::optional<qint64> initialMustPoints;
        std::optional<QDateTime> baselineCapturedAt;
        QList<IssueReferenceEntity> storedReferences;
        if (found != storedByNumber.constEnd()) {
            id = found->id();
            storedReferences = found->issueReferences();
            state = found->state();
            initialMustCount = found->initialMustCount();
            initialMustPoints = found->initialMustPoints();
            baselineCapturedAt = found->baselineCapturedAt();
        }
        const QString milestoneId = co_await self->planning_->upsertMilestone(
            id, planningRepoId, read.number, parsed.title(), parsed.description(),
            planning_sync::localMidnight(parsed.startDate()), planning_sync::localMidnight(parsed.commitDate()),
            planning_sync::localMidnight(parsed.targetDate()), parsed.owner(), state, parsed.warnings(),
            initialMustCount, initialMustPoints, baselineCapturedAt);

        QHash<QString, QString> movedActivities;
        QList<IssueReferenceEntity> references = planning_sync::freshReferences(
            parsed, milestoneId, storedReferences, self->newId_, linePoints, movedActivities);
        co_await self->planning_->upsertIssueReferences(milestoneId, std::move(references), std::move(movedActivities));

        if (parsed.pbFeatureId())
            co_await self->_syncProductboardLink(milestoneId, parsed.pbParentId(), *parsed.pbFeatureId());
    }

    // A full page may have left issues unseen: their milestones are kept, since deleting them would
    // throw away their baselines and states and bring them back later under new ids.
    if (static_cast<qsizetype>(issues.size()) < kIssuePageSize) {
        for (const MilestoneEntity& milestone : stored) {
            if (!seen.contains(milestone.issueNumber()))
                co_await self->planning_->deleteMilestone(milestone.id());
        }
    }

    report(
        planning_sync::progress(planning_sync::kResolutionPhase, 2, QStringLiteral("Resolving issue references...")));
    const qint64 unrefreshed =
        co_await self->_resolveIssueReferences(planningRepoId, std::move(projectId), std::move(linePoints));
    if (unrefreshed > 0) {
        log::console(planning_sync::kLogPrefix + QString::number(unrefreshed)
                     + QStringLiteral(" issue references could not be refreshed"));
    }
    co_return unrefreshed;
}

QCoro::Task<qint64> PlanningSyncService::_resolveIssueReferences(QString planningRepoId,
                                                                 std::optional<QString> projectId,
                                                                 QHash<QString, std::optional<qint64>> linePoints)
{
    const std::shared_ptr<PlanningSyncService> self = shared_from_this();
    // Each issue is asked for once, however many references name it.
    const auto reads = std::make_shared<IssueReads>(self->github_);
    const QList<MilestoneEntity> milestones = co_await self->planning_->getMilestonesByPlanningRepo(planningRepoId);

    planning_sync::ProjectPoints projectPoints = StoryPointsMap();
    if (projectId) {
        try {
            projectPoints = co_await self->github_->getProjectItemsWithPoints(*projectId);
        } catch (...) {
            projectPoints.reset();
            log::console(planning_sync::kLogPrefix + QStringLiteral("Project points request failed: ")
                         + async::describe(std::current_exception()));
        }
    }
    // The points a reference's own line gives. A milestone the sync did not rewrite (beyond a full
    // page of issues) keeps its references, whose points stand for their lines'.
    const auto linePointsOf = [&linePoints](const IssueReferenceEntity& reference) {
        const auto it = linePoints.constFind(reference.id());
        return it != linePoints.constEnd() ? *it : reference.storyPoints();
    };

    // Grouped by repository, groups in order of first appearance.
    QStringList repositoryOrder;
    QHash<QString, QList<IssueReferenceEntity>> byRepository;
    for (const MilestoneEntity& milestone : milestones) {
        for (const IssueReferenceEntity& reference : milestone.issueReferences()) {
            const QString key = planning_sync::repositoryKey(reference);
            if (!byRepository.contains(key))
                repositoryOrder.append(key);
            byRepository[key].append(reference);
        }
    }

    QStringList milestoneOrder;
    QHash<QString, QList<IssueReferenceEntity>> resolvedByMilestone;
    qint64 unrefreshed = 0;
    for (const QString& key : repositoryOrder) {
        for (const IssueReferenceEntity& reference : byRepository.value(key)) {
            if (!resolvedByMilestone.contains(reference.milestoneId())) {
                milestoneOrder.append(reference.milestoneId());
                resolvedByMilestone.insert(reference.milestoneId(), {});
            }

            std::optional<IssueReferenceEntity> resolved;
            bool gone = false;
            try {
                // getIssue takes an int; a larger number cannot name an issue GitHub has.
                if (reference.issueNumber() < 0 || reference.issueNumber() > std::numeric_limits<int>::max())
                    throw ArgumentError(QStringLiteral("Issue number %1 is out of range").arg(reference.issueNumber()));
                const nlohmann::ordered_json issue = co_await reads->issue(reference.repoOwner(), reference.repoName(),
                                                                           static_cast<int>(reference.issueNumber()));
                resolved = planning_sync::resolvedReference(reference, issue, linePointsOf(reference), projectPoints);
            } catch (...) {
                const std::exception_ptr failure = std::current_exception();
                log::console(planning_sync::kLogPrefix
                             + QStringLiteral("Could not resolve %1: ").arg(planning_sync::pointsKey(reference))
                             + async::describe(failure));
                gone = planning_sync::issueIsGone(failure);
                if (gone) {
                    // Nothing left to know of it: unresolved, with the points of its line.
                    resolved = reference.copyWith({
                        .state = std::nullopt,
                        .title = std::nullopt,
                        .storyPoints = linePointsOf(reference),
                        .isBlocked = false,
                    });
                } else {
                    // GitHub could not be asked or did not answer readably: what the last sync
                    // found stays, as the milestone sync carried it over.
                    ++unrefreshed;
                    resolvedByMilestone[reference.milestoneId()].append(reference);
                    continue;
                }
            }
            resolvedByMilestone[reference.milestoneId()].append(*resolved);
            if (gone)
                continue;

            try {
                co_await self->activities_->syncIssueActivities(reference.issueNumber(), reference.id(),
                                                                reference.repoOwner(), reference.repoName(), reads);
            } catch (...) {
                log::console(planning_sync::kLogPrefix
                             + QStringLiteral("Activity sync of %1 failed: ").arg(planning_sync::pointsKey(reference))
                             + async::describe(std::current_exception()));
            }
        }
    }

    for (const QString& milestoneId : milestoneOrder)
        co_await self->planning_->upsertIssueReferences(milestoneId, resolvedByMilestone.value(milestoneId));
    co_return unrefreshed;
}

QCoro::Task<> PlanningSyncService::_syncProductboardLink(QString milestoneId, std::optional<QString> parentId,
                                                         QString featureId)
{
    const std::shared_ptr<PlanningSyncService> self = shared_from_this();
    const std::optional<ProductboardMilestoneLink> existing =
        co_await self->database_->getProductboardLinkByMilestone(milestoneId);
    if (existing && existing->pbSubFeatureId == featureId)
        co_return;

    QString parentFeatureId;
    if (parentId)
        parentFeatureId = *parentId;
    else if (existing)
        parentFeatureId = existing->pbFeatureId;
    ProductboardMilestoneLinksCompanion link{
        .id = existing ? existing->id : self->newId_(),
        .milestoneId = milestoneId,
        .pbSubFeatureId = featureId,
        .pbFeatureId = parentFeatureId,
        .pbFeatureName = existing ? existing->pbFeatureName : std::optional<QString>(),
        .lastSyncedAt = clock::now().toMSecsSinceEpoch(),
        .syncStatus = QStringLiteral("synced"),
        .lastError = std::optional<QString>(),
    };
    co_await self->database_->upsertProductboardLink(std::move(link));
}

}  // namespace kestrune
