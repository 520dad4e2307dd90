#pragma once
// The rows the repository sync writes, built from GitHub's answers. A required value that is
// missing, or any value of the wrong type, raises a TypeError; a date text that does not parse
// raises a TypeError too. Absent (or null) optional values take their defaults; a missing date is
// the current time, read for each row that needs it.

#include "core/database/database.g.h"

#include <QString>
#include <nlohmann/json.hpp>

namespace kestrune::github_rows {

CommitsCompanion commitRow(const nlohmann::ordered_json& object, const QString& repositoryId);
BranchesCompanion branchRow(const nlohmann::ordered_json& object, const QString& repositoryId);
PullRequestsCompanion pullRequestRow(const nlohmann::ordered_json& object, const QString& repositoryId);
ContributorsCompanion contributorRow(const nlohmann::ordered_json& object, const QString& repositoryId);

// The repository row rewritten from GitHub's repository object: GitHub's id, name, full name, web
// address, default branch ("main" when absent) and the object's text; id, workspace, sync status
// and last-parsed time from the stored row.
RepositoriesCompanion repositoryRow(const nlohmann::ordered_json& object, const Repository& stored);

}  // namespace kestrune::github_rows
