#pragma once
// Small builders of complete companions and a recorder of a watch stream's events, shared by the
// tests of the named operations and watches.

#include "core/database/database.h"
#include "sqlite_fixture.h"

#include <QEventLoop>
#include <QStringList>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <exception>
#include <optional>
#include <vector>

namespace kestrune::test {

inline WorkspacesCompanion workspaceRow(const QString& id, const QString& name = QStringLiteral("Workspace"))
{
    return {.id = id, .name = name, .createdAt = qint64(1000)};
}

inline RepositoriesCompanion repositoryRow(const QString& id, const QString& workspaceId)
{
    return {.id = id,
            .workspaceId = workspaceId,
            .githubId = qint64(7),
            .name = QStringLiteral("repo"),
            .fullName = QStringLiteral("octo/repo"),
            .url = QStringLiteral("https://github.example/octo/repo")};
}

inline CommitsCompanion commitRow(const QString& sha, const QString& repositoryId, qint64 committedAt)
{
    return {.sha = sha,
            .repositoryId = repositoryId,
            .author = QStringLiteral("Ada"),
            .message = QStringLiteral("Change"),
            .committedAt = committedAt};
}

inline PlanningRepositoriesCompanion planningRepoRow(const QString& id, const QString& workspaceId)
{
    return {.id = id, .workspaceId = workspaceId, .repositoryId = QString(QStringLiteral(""))};
}

inline MilestonesCompanion milestoneRow(const QString& id, const QString& planningRepoId,
                                        std::optional<qint64> commitDate = std::nullopt)
{
    return {.id = id,
            .planningRepoId = planningRepoId,
            .issueNumber = qint64(1),
            .title = QStringLiteral("Milestone ") + id,
            .commitDate = commitDate};
}

inline IssueReferencesCompanion referenceRow(const QString& id, const QString& milestoneId, qint64 issueNumber = 1)
{
    return {.id = id,
            .milestoneId = milestoneId,
            .section = QStringLiteral("must"),
            .repoOwner = QStringLiteral("octo"),
            .repoName = QStringLiteral("repo"),
            .issueNumber = issueNumber};
}

inline SlippageRisksCompanion riskRow(const QString& id, const QString& milestoneId, const QString& severity)
{
    return {.id = id,
            .milestoneId = milestoneId,
            .riskType = QStringLiteral("blocked"),
            .severity = severity,
            .title = QStringLiteral("Risk ") + id,
            .explanation = QStringLiteral("Because"),
            .evidence = QString(QStringLiteral("[]")),
            .detectedAt = qint64(5)};
}

inline InsightsCompanion insightRow(const QString& id, const QString& workspaceId, qint64 severity)
{
    return {.id = id,
            .workspaceId = workspaceId,
            .repositoryId = std::optional<QString>(),
            .type = QStringLiteral("risk"),
            .severity = severity,
            .title = QStringLiteral("Insight ") + id,
            .explanation = QStringLiteral("Why"),
            .evidence = std::optional<QString>(),
            .isDismissed = false,
            .createdAt = qint64(9)};
}

// The ids (or any one text field) of a list of rows, sorted when the order is not defined.
template <typename Row, typename Field>
QStringList fieldOf(const std::vector<Row>& rows, Field field, bool sorted = false)
{
    QStringList out;
    for (const Row& row : rows)
        out << row.*field;
    if (sorted)
        out.sort();
    return out;
}

// Listens to a stream and keeps every event; waitFor(n) runs the event loop until n have come.
template <typename T>
class Recorder {
public:
    struct Event {
        std::optional<T> data;
        QString error;  // the failure's message, for an error event
    };

    explicit Recorder(const Stream<T>& stream) { listen(stream); }

    void listen(const Stream<T>& stream)
    {
        subscription_ = stream.listen(
            [this](const T& value) {
                record(Event{value, {}});
            },
            [this](std::exception_ptr error) {
                record(Event{std::nullopt, messageOf(error)});
            });
    }
    void cancel() { subscription_.cancel(); }

    const std::vector<Event>& events() const { return events_; }
    std::size_t count() const { return events_.size(); }
    const T& lastData() const { return *events_.back().data; }

    // Runs the event loop until `n` events have been recorded. A generous guard turns a missing
    // event into a failure instead of a hang; nothing here measures time.
    ::testing::AssertionResult waitFor(std::size_t n)
    {
        if (events_.size() < n) {
            QEventLoop loop;
            target_ = n;
            loop_ = &loop;
            QTimer::singleShot(20000, &loop, &QEventLoop::quit);
            loop.exec();
            loop_ = nullptr;
        }
        if (events_.size() >= n)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "got " << events_.size() << " events, expected " << n;
    }

private:
    static QString messageOf(std::exception_ptr error)
    {
        try {
            std::rethrow_exception(error);
        } catch (const DatabaseError& e) {
            return e.message();
        } catch (const std::exception& e) {
            return QString::fromUtf8(e.what());
        } catch (...) {
            return QStringLiteral("unknown error");
        }
    }

    void record(Event event)
    {
        events_.push_back(std::move(event));
        if (loop_ && events_.size() >= target_)
            loop_->quit();
    }

    std::vector<Event> events_;
    Subscription subscription_;
    QEventLoop* loop_ = nullptr;
    std::size_t target_ = 0;
};

// Returns once every statement queued before it, and the delivery of its result, has been
// handled: the worker runs in order and its results come back in order.
inline void drain(AppDatabase& db)
{
    run(db.selectRaw(QStringLiteral("SELECT 1")));
}

// The message of the failure of `task`, or an empty text when it succeeded.
template <typename T>
QString failureOf(QCoro::Task<T> task)
{
    try {
        run(std::move(task));
    } catch (const DatabaseError& e) {
        return e.message();
    }
    return {};
}

}  // namespace kestrune::test
