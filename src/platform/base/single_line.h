#pragma once
// Outside text for a place that shows one line: every line break becomes a space; a name with
// nothing to show gives way to the neighbouring field; a name set among other words keeps its own
// direction, or stays whole where a paragraph wraps.

#include <QString>

namespace kestrune {

// `text` with each line break (CR LF, LF, CR, vertical tab, form feed, NEL, and the Unicode line
// and paragraph separators) replaced by one space; everything else as it is.
QString singleLine(const QString& text);

// singleLine(name), or singleLine(fallback) when the name shows nothing (empty, or only white
// space, line breaks and invisible format characters).
QString singleLineOr(const QString& name, const QString& fallback);

// `text` for a left-to-right line of other words: between a first-strong isolate and its pop
// (U+2068 ... U+2069) when it holds right-to-left letters or direction controls, so that it keeps
// its own direction and decides neither the line's direction nor the order of the words around
// it; `text` itself otherwise. A pop in `text` that would close the isolate early is left out;
// isolates that `text` opens are closed before it ends.
QString isolated(const QString& text);

// `text` that a wrapping paragraph does not break: a word joiner (U+2060, drawn as nothing) after
// each hyphen, where a line could otherwise end ("mona-lisa" as a login).
QString unbroken(const QString& text);

}  // namespace kestrune
