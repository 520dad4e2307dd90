#pragma once
// Matching of a location's path against a route path such as "/repository/:id": literal segments
// must be equal, a ":name" segment takes one whole segment as the parameter's text.

#include <QHash>
#include <QString>

#include <optional>

namespace kestrune::routing {

using RouteParams = QHash<QString, QString>;

// The parameters when `path` matches `pattern`, otherwise nothing. A trailing slash of the path
// is not a segment ("/settings/" is "/settings"); an empty parameter segment does not match.
std::optional<RouteParams> matchRoute(const QString& pattern, const QString& path);

// The path of a location: the part before "?" or "#".
QString pathOfLocation(const QString& location);

}  // namespace kestrune::routing
