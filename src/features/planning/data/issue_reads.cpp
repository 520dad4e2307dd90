/*
 * Answers an issue from what is already stored, and asks GitHub only when its key is not there
 * yet. The outcome, answer or exception, is stored before it is handed on, so a repeated call ends
 * as the first did.
 */
#include "features/planning/data/issue_reads.h"

#include <utility>

namespace kestrune {

QCoro::Task<nlohmann::ordered_json> IssueReads::issue(QString owner, QString repo, int number)
{
    const QString issueKey = key(owner, repo, number);
    if (const auto it = issues_.constFind(issueKey); it != issues_.constEnd()) {
        if (it->failure)
            std::rethrow_exception(it->failure);
        co_return it->answer;
    }
    // The client stays alive while the request runs, whoever else lets go of these reads.
    std::shared_ptr<GitHubClient> github = github_;
    Issue read;
    try {
        nlohmann::ordered_json answer = co_await github->getIssue(owner, repo, number);
        if (answer.is_object()) {
            read.answer = nlohmann::ordered_json::object();
            // A sync that needs another member of the issue must add it here. Absent members stay
            // absent, so a plain issue still shows no "pull_request".
            for (const char* member : {"state", "title", "labels", "pull_request"}) {
                if (const auto found = answer.find(member); found != answer.end())
                    read.answer[member] = std::move(*found);
            }
        } else {
            read.answer = std::move(answer);
        }
    } catch (...) {
        read.failure = std::current_exception();
    }
    issues_.insert(issueKey, read);
    if (read.failure)
        std::rethrow_exception(read.failure);
    co_return read.answer;
}

}  // namespace kestrune
