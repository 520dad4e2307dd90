/*
 * Builds a request's full address as text: base and path are joined and their slash runs
 * collapsed, then the query is percent-encoded and appended.
 */
#include "platform/http/http_request.h"

#include <QRegularExpression>
#include <QUrl>

namespace kestrune {

namespace {
const QRegularExpression& schemePrefix()
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z][A-Za-z0-9+.\\-]*://"));
    return re;
}
}  // namespace

bool isAbsoluteHttpAddress(const QString& address)
{
    return schemePrefix().match(address).hasMatch();
}

QString joinHttpAddress(const QString& base, const QString& path)
{
    if (isAbsoluteHttpAddress(path))
        return path;
    const QString joined = base + path;
    const auto scheme = schemePrefix().match(joined);
    // Copying starts behind "://", which keeps the scheme's double slash out of the collapsing
    // below.
    const qsizetype start = scheme.hasMatch() ? scheme.capturedEnd() : 0;
    qsizetype end = joined.indexOf(QLatin1Char('?'), start);
    if (end < 0)
        end = joined.size();

    QString result = joined.left(start);
    result.reserve(joined.size());
    for (qsizetype i = start; i < end; ++i) {
        const QChar c = joined.at(i);
        if (c == QLatin1Char('/') && result.endsWith(QLatin1Char('/')) && result.size() > start)
            continue;
        result.append(c);
    }
    result.append(QStringView(joined).mid(end));
    return result;
}

QString appendHttpQuery(const QString& address, const QueryParameters& query)
{
    if (query.empty())
        return address;
    QString result = address;
    bool first = !address.contains(QLatin1Char('?'));
    for (const auto& [name, value] : query) {
        result.append(first ? QLatin1Char('?') : QLatin1Char('&'));
        first = false;
        // The encoded form is pure ASCII, so Latin-1 loses nothing, and an "&" inside a name or
        // value becomes "%26" instead of starting a new parameter.
        result.append(QString::fromLatin1(QUrl::toPercentEncoding(name)));
        result.append(QLatin1Char('='));
        result.append(QString::fromLatin1(QUrl::toPercentEncoding(value)));
    }
    return result;
}

QString HttpRequest::url() const
{
    return appendHttpQuery(joinHttpAddress(baseUrl, path), query);
}

}  // namespace kestrune
