#include "platform/routing/route_pattern.h"

#include <QStringList>

#include <algorithm>

namespace kestrune::routing {

namespace {

QStringList segments(const QString& path)
{
    QStringList parts = path.split(QLatin1Char('/'));
    // "/a/b" splits into "", "a", "b"; "/" into "", "".
    if (!parts.isEmpty() && parts.first().isEmpty())
        parts.removeFirst();
    if (!parts.isEmpty() && parts.last().isEmpty())
        parts.removeLast();
    return parts;
}

}  // namespace

std::optional<RouteParams> matchRoute(const QString& pattern, const QString& path)
{
    if (!path.startsWith(QLatin1Char('/')))
        return std::nullopt;
    const QStringList want = segments(pattern);
    const QStringList got = segments(path);
    if (want.size() != got.size())
        return std::nullopt;
    RouteParams params;
    for (qsizetype i = 0; i < want.size(); ++i) {
        if (want[i].startsWith(QLatin1Char(':'))) {
            if (got[i].isEmpty())
                return std::nullopt;
            params.insert(want[i].mid(1), got[i]);
        } else if (want[i] != got[i]) {
            return std::nullopt;
        }
    }
    return params;
}

QString pathOfLocation(const QString& location)
{
    // A plain scan: a regular expression here made every start load and compile one for the
    // first route.
    const auto end = std::find_if(location.cbegin(), location.cend(), [](QChar c) { return c == u'?' || c == u'#'; });
    return location.left(end - location.cbegin());
}

}  // namespace kestrune::routing
