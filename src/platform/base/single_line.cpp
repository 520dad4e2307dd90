/*
 * Prepares outside text for display through independent pure functions: two flatten line breaks,
 * one fences off text that could reorder its neighbours, and one glues hyphenated words. They
 * share no state, and each returns a new string or the text unchanged.
 */
#include "platform/base/single_line.h"

#include <algorithm>

namespace kestrune {

namespace {

bool isLineBreak(char16_t c)
{
    return c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f' || c == u'\u0085' || c == u'\u2028' || c == u'\u2029';
}

}  // namespace

QString singleLine(const QString& text)
{
    QString line;
    line.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (!isLineBreak(c)) {
            line.append(text.at(i));
            continue;
        }
        // Each break leaves a space, so "a\r\nb" becomes "a b" and the words never run together.
        line.append(QLatin1Char(' '));
        // CR LF is one break.
        if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
            ++i;
    }
    return line;
}

QString singleLineOr(const QString& name, const QString& fallback)
{
    // White space, controls and invisible format characters (zero-width spaces, direction marks)
    // draw nothing.
    const auto showsNothing = [](QChar c) {
        return c.isSpace() || c.category() == QChar::Other_Control || c.category() == QChar::Other_Format;
    };
    // all_of is true for an empty name, so that takes the fallback too. The fallback is not tested
    // and may itself come out blank.
    return std::all_of(name.cbegin(), name.cend(), showsNothing) ? singleLine(fallback) : singleLine(name);
}

QString isolated(const QString& text)
{
    constexpr char16_t firstStrongIsolate = u'\u2068';
    constexpr char16_t popIsolate = u'\u2069';
    // Left-to-right letters, digits and punctuation change nothing in a left-to-right line.
    const auto turnsDirection = [](QChar c) {
        switch (c.direction()) {
        case QChar::DirR:
        case QChar::DirAL:
        case QChar::DirAN:
        case QChar::DirRLE:
        case QChar::DirRLO:
        case QChar::DirLRE:
        case QChar::DirLRO:
        case QChar::DirPDF:
        case QChar::DirLRI:
        case QChar::DirRLI:
        case QChar::DirFSI:
        case QChar::DirPDI: return true;
        default: return false;
        }
    };
    if (std::none_of(text.cbegin(), text.cend(), turnsDirection))
        return text;
    QString out;
    out.reserve(text.size() + 2);
    out.append(QChar(firstStrongIsolate));
    // Isolates opened by the text and not yet closed; the outer one is not counted.
    qsizetype open = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Embeddings and overrides need no count, because the pop that closes an isolate ends
        // those inside it.
        if (u == u'\u2066' || u == u'\u2067' || u == firstStrongIsolate) {
            ++open;
        } else if (u == popIsolate) {
            // With nothing open, this pop would close the outer isolate and let the rest of the
            // text leak out.
            if (open == 0)
                continue;
            --open;
        }
        out.append(c);
    }
    // One pop for the outer isolate plus one for each left open: a text with a lone U+2067 ends
    // with two.
    out.append(QString(open + 1, QChar(popIsolate)));
    return out;
}

QString unbroken(const QString& text)
{
    QString whole = text;
    whole.replace(QLatin1Char('-'), QStringLiteral("-\u2060"));
    return whole;
}

}  // namespace kestrune
