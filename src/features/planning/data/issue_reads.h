#pragma once
// What one planning sync has read of GitHub's issues, kept for the length of that sync, so that an
// issue that several references name (in one milestone or in several) is asked for once: the
// issue itself, and the activities of its timeline with a pull request's commits and reviews.
// A failure is kept as well: every reference to an issue that could not be read fails alike.

#include "core/network/github_client.h"
#include "features/planning/domain/issue_activity.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QString>
#include <nlohmann/json.hpp>

#include <exception>
#include <memory>
#include <optional>

namespace kestrune {

class IssueReads {
public:
    explicit IssueReads(std::shared_ptr<GitHubClient> github) : github_(std::move(github)) {}

    static QString key(const QString& owner, const QString& repo, qint64 number)
    {
        return owner + QLatin1Char('/') + repo + QLatin1Char('#') + QString::number(number);
    }

    // GitHub's issue, asked for on the first call for it. Kept are the members a sync reads of it
    // ("state", "title", "labels", "pull_request"); an answer that is no object is kept whole.
    QCoro::Task<nlohmann::ordered_json> issue(QString owner, QString repo, int number);

    // The activities read for an issue, under the reference they were first stored for; null when
    // they have not been read. A read that failed gives its failure.
    struct Activities {
        QList<IssueActivityEntity> activities;
        std::exception_ptr failure;
    };
    const Activities* activities(const QString& issueKey) const
    {
        const auto it = activities_.constFind(issueKey);
        return it == activities_.constEnd() ? nullptr : &*it;
    }
    void keepActivities(const QString& issueKey, Activities read) { activities_.insert(issueKey, std::move(read)); }

private:
    struct Issue {
        nlohmann::ordered_json answer;
        std::exception_ptr failure;
    };
    std::shared_ptr<GitHubClient> github_;
    QHash<QString, Issue> issues_;
    QHash<QString, Activities> activities_;
};

}  // namespace kestrune
