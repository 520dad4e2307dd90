/*
 * Reads a body as text according to the charset parameter of Content-Type. text() decodes into a
 * new string, while utf8Text() hands out a view of the raw bytes or nothing.
 */
#include "platform/http/http_response.h"

#include <QStringDecoder>

#include <simdjson.h>

namespace kestrune {

namespace {
// Returns the first charset parameter without its quotes, or an empty array when there is none:
// `text/html; Charset="utf-8"` gives `utf-8`.
QByteArray charsetOf(const QString& contentType)
{
    for (const QString& part : contentType.split(QLatin1Char(';'))) {
        const QString p = part.trimmed();
        if (!p.startsWith(QLatin1String("charset="), Qt::CaseInsensitive))
            continue;
        QString name = p.mid(8).trimmed();
        // The length check keeps a lone quote, which is both first and last character, from
        // passing as a pair.
        if (name.size() >= 2 && name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"')))
            name = name.mid(1, name.size() - 2);
        return name.toLatin1();
    }
    return {};
}
}  // namespace

QString HttpResponse::text() const
{
    const QByteArray charset = charsetOf(headers.value(QStringLiteral("Content-Type")).value_or(QString()));
    if (!charset.isEmpty()) {
        // A name the decoder does not know leaves it invalid, and the body is then read as UTF-8.
        QStringDecoder decoder(charset.constData());
        if (decoder.isValid())
            return decoder.decode(rawBody);
    }
    return QString::fromUtf8(rawBody);
}

std::optional<QByteArrayView> HttpResponse::utf8Text() const
{
    const QByteArray charset = charsetOf(headers.value(QStringLiteral("Content-Type")).value_or(QString()));
    if (!charset.isEmpty()) {
        const auto encoding = QStringConverter::encodingForName(charset.constData());
        if (encoding && *encoding != QStringConverter::Utf8)
            return std::nullopt;
    }
    // Decoding drops a leading byte-order mark and replaces what is not UTF-8.
    if (rawBody.startsWith("\xEF\xBB\xBF") || !simdjson::validate_utf8(rawBody.constData(), size_t(rawBody.size())))
        return std::nullopt;
    // The view points into rawBody, so it holds only while this response lives and its body stays
    // unchanged.
    return QByteArrayView(rawBody);
}

}  // namespace kestrune
