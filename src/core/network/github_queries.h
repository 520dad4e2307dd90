#pragma once
// The fixed GraphQL documents GitHubClient sends for GitHub Projects. They go out byte for byte as
// github_queries.cpp composes them from its selections, the six leading blanks and the closing
// line feed with four blanks included; the tests pin each text's length and hash.

#include <string_view>

namespace kestrune::githubQueries {

// The viewer's projects; variables "first".
extern const std::string_view userProjects;
// An organisation's projects; variables "org", "first".
extern const std::string_view orgProjects;
// A project's fields with their iteration configuration; variables "projectId".
extern const std::string_view projectIterations;
// A project's items with their iteration and number field values; variables "projectId", "first".
extern const std::string_view iterationItems;
// One page of a project's items with their number fields; variables "projectId", "first",
// optionally "cursor".
extern const std::string_view projectItemsWithPoints;

}  // namespace kestrune::githubQueries
