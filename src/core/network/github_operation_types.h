#pragma once
// What GitHubClient's operations hand back besides single JSON objects, and the one failure of
// their own: GraphQL errors in an answer that has no data to read.

#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>

#include <map>
#include <optional>
#include <stdexcept>
#include <vector>

namespace kestrune {

// A JSON array as GitHub sent it, element by element. Elements are not checked: one that is not an
// object fails the caller when it reads it.
using GitHubJsonList = std::vector<nlohmann::ordered_json>;

// Whole story points per item, keyed "owner/name#number" with the case GitHub returns.
using StoryPointsMap = std::map<QString, int>;

// GitHub answered a GraphQL request with an "errors" list and without the data the operation reads.
// The text is the first error's message.
class GraphQLError : public std::runtime_error {
public:
    explicit GraphQLError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

}  // namespace kestrune
