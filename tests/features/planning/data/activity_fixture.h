#pragma once
// The issue activity service as the application wires it, signed in, with GitHub played by a
// loopback fake server and the database on a file in a temporary data folder. Answers are
// set per path; a path without one is a 404.

#include "core/auth/auth_provider.h"
#include "core/auth/token_storage.h"
#include "features/planning/data/issue_activity_service.h"
#include "features/planning/data/issue_activity_service_provider.h"
#include "features/planning/presentation/milestone_contributors_provider.h"
#include "platform/async/task.h"
#include "support/log_capture.h"
#include "support/signed_in_github_test.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kestrune::test {

using Json = nlohmann::ordered_json;

inline const QString activityToken = QStringLiteral("ghp_ActivitySecretToken0123456789abcd");

class ActivityTest : public SignedInGitHubTest {
protected:
    ActivityTest() : SignedInGitHubTest(activityToken) {}

    void answer(const QByteArray& path, const Json& body, int status = 200)
    {
        answers[path] = FakeResponse::json(status, body);
    }

    // A service with ids "a1", "a2", ... over the container's GitHub client.
    std::shared_ptr<IssueActivityService> makeService()
    {
        auto counter = std::make_shared<int>(0);
        return std::make_shared<IssueActivityService>(database, container.read(githubClientProvider),
                                                      [counter] { return QStringLiteral("a%1").arg(++*counter); });
    }

    // Method and path of every request, in order.
    std::vector<std::string> requestLines() const
    {
        std::vector<std::string> lines;
        for (const RecordedRequest& r : github.requests())
            lines.push_back(r.method.toStdString() + " " + r.path.toStdString());
        return lines;
    }

    int requestsTo(const QByteArray& path) const
    {
        int n = 0;
        for (const RecordedRequest& r : github.requests())
            n += r.path == path ? 1 : 0;
        return n;
    }

    qint64 storedActivityCount()
    {
        const std::vector<SqlRow> rows = async::waitFor(database->selectRaw("SELECT COUNT(*) FROM issue_activities"));
        return std::get<qint64>(rows.front().values().front());
    }
};

// A local instant from a UTC date and time.
inline QDateTime utc(int y, int m, int d, int h, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min), Qt::UTC).toLocalTime();
}

}  // namespace kestrune::test
