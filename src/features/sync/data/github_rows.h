#pragma once
// The rows the repository sync writes, built from GitHub's answers. A required value that is
// missing, or any value of the wrong type, raises a TypeError; a date text that does not parse
// raises a TypeError too. Absent (or null) optional values take their defaults; a missing date is
// the current time, read for each row that needs it.

#include "core/database/database.g.h"
#include "platform/json/json_decode.h"

#include <QString>
#include <nlohmann/json.hpp>

namespace kestrune::github_rows {

// The members of GitHub's list entries that the rows below read; the rest of an answer (most of
// it: a pull request carries both its repositories whole) need not be decoded.
extern const json::Selection commitMembers;
extern const json::Selection branchMembers;
extern const json::Selection pullRequestMembers;
extern const json::Selection contributorMembers;

CommitsCompanion commitRow(const nlohmann::ordered_json& object, const QString& repositoryId);
BranchesCompanion branchRow(const nlohmann::ordered_json& object, const QString& repositoryId);
PullRequestsCompanion pullRequestRow(const nlohmann::ordered_json& object, const QString& repositoryId);
ContributorsCompanion contributorRow(const nlohmann::ordered_json& object, const QString& repositoryId);

// The repository row rewritten from GitHub's repository object: GitHub's id, name, full name, web
// address, default branch ("main" when absent) and the object's text; id, workspace, sync status
// and last-parsed time from the stored row.
RepositoriesCompanion repositoryRow(const nlohmann::ordered_json& object, const Repository& stored);

}  // namespace kestrune::github_rows
