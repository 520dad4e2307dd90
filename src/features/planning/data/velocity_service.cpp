#include "features/planning/data/velocity_service.h"

#include "core/network/json_kind.h"
#include "features/planning/domain/working_days.h"
#include "platform/base/clock.h"
#include "platform/base/ids.h"
#include "platform/base/log.h"
#include "platform/records/errors.h"

#include <QDate>
#include <QHash>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace kestrune {

namespace velocity_json {
namespace {

using Json = nlohmann::ordered_json;

const QString kLogPrefix = QStringLiteral("[Velocity] ");

TypeError shapeError(const QString& where, const QString& expected, const Json& found)
{
    return TypeError(QStringLiteral("Expected %1 in GitHub's project answer to be %2, found %3")
                         .arg(where, expected, jsonKind(found)));
}

// `object`'s member, or nullptr when `object` is not an object or the member is missing or null:
// every level of these answers may be missing, which reads as "nothing there".
const Json* member(const Json* object, const char* key)
{
    if (!object || !object->is_object())
        return nullptr;
    const auto it = object->find(key);
    if (it == object->end() || it->is_null())
        return nullptr;
    return &*it;
}

// The list under `key`; empty when missing, a failure when it is something else.
std::vector<const Json*> listMember(const Json* object, const char* key, const QString& where)
{
    std::vector<const Json*> out;
    const Json* list = member(object, key);
    if (!list)
        return out;
    if (!list->is_array())
        throw shapeError(where, QStringLiteral("a list"), *list);
    for (const Json& element : *list)
        out.push_back(&element);
    return out;
}

QString requiredText(const Json& object, const char* key)
{
    const Json* value = member(&object, key);
    if (!value || !value->is_string())
        throw shapeError(QStringLiteral("an iteration's \"%1\"").arg(QLatin1StringView(key)), QStringLiteral("a text"),
                         value ? *value : Json());
    return QString::fromStdString(value->get<std::string>());
}

struct Iteration {
    QString id;
    QString title;
    QDateTime start;
    QDateTime end;
};

// A bare date is local midnight; a date with a time keeps its instant, seen in local time.
QDateTime readStart(const QString& text)
{
    QDateTime start;
    if (text.size() == 10)
        start = QDate::fromString(text, Qt::ISODate).startOfDay();
    else
        start = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!start.isValid())
        throw TypeError(QStringLiteral("An iteration's start date \"%1\" in GitHub's project answer is not an ISO "
                                       "8601 date")
                            .arg(text));
    return start.toLocalTime();
}

Iteration readIteration(const Json& iteration)
{
    if (!iteration.is_object())
        throw shapeError(QStringLiteral("an iteration"), QStringLiteral("an object"), iteration);
    Iteration read;
    read.id = requiredText(iteration, "id");
    read.title = requiredText(iteration, "title");
    read.start = readStart(requiredText(iteration, "startDate"));
    const Json* duration = member(&iteration, "duration");
    constexpr qint64 kLongest = std::numeric_limits<qint64>::max() / working_days::kDayMs;
    if (!duration || !duration->is_number_integer()
        || (duration->is_number_unsigned() && duration->get<std::uint64_t>() > static_cast<std::uint64_t>(kLongest))
        || (!duration->is_number_unsigned()
            && (duration->get<qint64>() > kLongest || duration->get<qint64>() < -kLongest)))
        throw shapeError(QStringLiteral("an iteration's \"duration\""), QStringLiteral("a whole number of days"),
                         duration ? *duration : Json());
    read.end = read.start.addMSecs(duration->get<qint64>() * working_days::kDayMs);
    if (!read.end.isValid())
        throw TypeError(QStringLiteral("An iteration's end in GitHub's project answer is out of range"));
    return read;
}

// Whole points, the fraction dropped; a value that is not a number in range fails the call.
qint64 wholePoints(const Json& number)
{
    if (number.is_number_unsigned()) {
        const auto value = number.get<std::uint64_t>();
        if (value <= static_cast<std::uint64_t>(std::numeric_limits<int>::max()))
            return static_cast<qint64>(value);
    } else if (number.is_number_integer()) {
        const auto value = number.get<qint64>();
        if (value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max())
            return value;
    } else if (number.is_number_float()) {
        const double value = std::trunc(number.get<double>());
        // Both bounds are exact doubles; NaN fails both tests.
        if (value >= static_cast<double>(std::numeric_limits<int>::min())
            && value <= static_cast<double>(std::numeric_limits<int>::max()))
            return static_cast<qint64>(value);
    } else {
        throw shapeError(QStringLiteral("an item's points \"number\""), QStringLiteral("a number"), number);
    }
    throw TypeError(QStringLiteral("An item's points in GitHub's project answer are out of range"));
}

// The iteration field's configuration: the first field with one; nullptr when the Project has no
// such field or the answer has no node.
const Json* iterationConfiguration(const Json& answer)
{
    const Json* node = member(member(&answer, "data"), "node");
    if (!node || !node->is_object())
        return nullptr;
    for (const Json* field : listMember(member(node, "fields"), "nodes", QStringLiteral("data.node.fields.nodes"))) {
        if (const Json* configuration = member(field, "configuration")) {
            if (!configuration->is_object())
                throw shapeError(QStringLiteral("an iteration field's \"configuration\""), QStringLiteral("an object"),
                                 *configuration);
            return configuration;
        }
    }
    return nullptr;
}

struct IterationPoints {
    qint64 planned = 0;
    qint64 completed = 0;
};

IterationPoints pointsOf(const Json& items, const QString& iterationId)
{
    IterationPoints points;
    const Json* itemList = member(member(member(&items, "data"), "node"), "items");
    for (const Json* item : listMember(itemList, "nodes", QStringLiteral("data.node.items.nodes"))) {
        const Json* content = member(item, "content");
        if (!content || !content->is_object())
            continue;
        bool inIteration = false;
        std::optional<qint64> itemPoints;
        const QString valuesWhere = QStringLiteral("an item's fieldValues.nodes");
        for (const Json* value : listMember(member(item, "fieldValues"), "nodes", valuesWhere)) {
            if (!value->is_object())
                continue;
            const Json* valueIteration = member(value, "iterationId");
            if (valueIteration && valueIteration->is_string()
                && QString::fromStdString(valueIteration->get<std::string>()) == iterationId)
                inIteration = true;
            const Json* number = member(value, "number");
            if (!number)
                continue;
            const Json* field = member(value, "field");
            if (field && !field->is_object())
                throw shapeError(QStringLiteral("a field value's \"field\""), QStringLiteral("an object"), *field);
            const Json* name = member(field, "name");
            if (name && !name->is_string())
                throw shapeError(QStringLiteral("a field's \"name\""), QStringLiteral("a text"), *name);
            const QString fieldName = name ? QString::fromStdString(name->get<std::string>()) : QString();
            // A later points value of the item replaces an earlier one.
            if (fieldName.toLower().contains(QLatin1String("point")))
                itemPoints = wholePoints(*number);
        }
        if (!inIteration || !itemPoints)
            continue;
        points.planned += *itemPoints;
        // An item that is not an issue has no state: planned, never completed.
        const Json* state = member(content, "state");
        const bool closed = state && state->is_string()
                            && QString::fromStdString(state->get<std::string>()).toUpper() == QLatin1String("CLOSED");
        if (closed)
            points.completed += *itemPoints;
    }
    return points;
}

}  // namespace
}  // namespace velocity_json

VelocityService::VelocityService(std::shared_ptr<GitHubClient> github, std::shared_ptr<PlanningDataRepository> planning,
                                 std::function<QString()> newId)
    : github_(std::move(github)), planning_(std::move(planning)), newId_(std::move(newId))
{
}

std::function<QString()> VelocityService::defaultNewId()
{
    return [] { return ids::newUuid(); };
}

QCoro::Task<> VelocityService::syncVelocityFromProject(QString planningRepoId, QString projectId)
{
    // Copied before the first suspension: the service may go while the call runs.
    const std::shared_ptr<GitHubClient> github = github_;
    const std::shared_ptr<PlanningDataRepository> planning = planning_;
    const std::function<QString()> newId = newId_;

    nlohmann::ordered_json answer;
    bool noData = false;
    try {
        answer = co_await github->getProjectIterations(projectId);
    } catch (const GraphQLError& error) {
        // GitHub answered without data and said why: like any answer without data, nothing to
        // store.
        log::console(velocity_json::kLogPrefix + QStringLiteral("No iterations read: ")
                     + QString::fromUtf8(error.what()));
        noData = true;
    }
    if (noData)
        co_return;
    const nlohmann::ordered_json* configuration = velocity_json::iterationConfiguration(answer);
    if (!configuration)
        co_return;
    // The answer stays alive below, so its elements are held by pointer.
    std::vector<const nlohmann::ordered_json*> iterations;
    for (const char* key : {"iterations", "completedIterations"}) {
        const QString where = QStringLiteral("the configuration's \"%1\"").arg(QLatin1StringView(key));
        for (const nlohmann::ordered_json* iteration : velocity_json::listMember(configuration, key, where))
            iterations.push_back(iteration);
    }

    const QList<VelocitySnapshotEntity> stored = co_await planning->getVelocitySnapshots(planningRepoId);
    QHash<QString, QString> storedIds;
    for (const VelocitySnapshotEntity& snapshot : stored)
        storedIds.insert(snapshot.iterationId(), snapshot.id());

    for (const nlohmann::ordered_json* entry : iterations) {
        // Read one at a time: a bad entry ends the call after the snapshots before it were stored.
        const velocity_json::Iteration iteration = velocity_json::readIteration(*entry);
        // An iteration that ends exactly now has finished.
        if (iteration.end > clock::now())
            continue;
        const qint64 weekdays = VelocitySnapshotEntity::countWeekdays(iteration.start, iteration.end);
        const nlohmann::ordered_json items = co_await github->getIterationItems(projectId);
        const velocity_json::IterationPoints points = velocity_json::pointsOf(items, iteration.id);

        // An iteration listed twice keeps one snapshot too.
        QString id = storedIds.value(iteration.id);
        if (id.isEmpty()) {
            id = newId();
            storedIds.insert(iteration.id, id);
        }
        VelocitySnapshotEntity snapshot({
            .id = id,
            .planningRepoId = planningRepoId,
            .iterationId = iteration.id,
            .iterationName = iteration.title,
            .startDate = iteration.start,
            .endDate = iteration.end,
            .plannedPoints = points.planned,
            .completedPoints = points.completed,
            .velocity = VelocitySnapshotEntity::calculateVelocity(points.completed, weekdays),
        });
        co_await planning->upsertVelocitySnapshot(std::move(snapshot));
    }
}

}  // namespace kestrune
