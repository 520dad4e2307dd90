#pragma once
// Outside text for a place that shows one line: every line break becomes a space.

#include <QString>

namespace kestrune {

// `text` with each line break (CR LF, LF, CR, vertical tab, form feed, NEL, and the Unicode line
// and paragraph separators) replaced by one space; everything else as it is.
QString singleLine(const QString& text);

}  // namespace kestrune
