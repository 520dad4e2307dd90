#pragma once
// Console and diagnostic log. Console lines carry their source's fixed prefix in the text itself
// ("[GitHub API] ..."); diagnostic messages carry a source name. Tests capture both through a sink.

#include <QByteArrayView>
#include <QString>
#include <functional>

namespace kestrune::log {

struct Record {
    QString source;   // empty for console lines
    QString message;  // the whole line for console lines
};

// Writes one console line, exactly as given. Lines reach standard output in order, together with
// the others written in the same turn of the event loop.
void console(const QString& line);
// The same for a line of `prefix` followed by `utf8`, text already in UTF-8 (a server's answer as
// it came), which is written as it is rather than decoded and encoded again.
void console(const QString& prefix, QByteArrayView utf8);

// Writes one message to the diagnostic log under a source name.
void diagnostic(const QString& message, const QString& source);

// While a sink is installed every record goes to it instead of the terminal.
using Sink = std::function<void(const Record&)>;
void setSink(Sink sink);

}  // namespace kestrune::log
