#pragma once
// Console and diagnostic log. Console lines carry their source's fixed prefix in the text itself
// ("[GitHub API] ..."); diagnostic messages carry a source name. Tests capture both through a sink.

#include <QString>
#include <functional>

namespace kestrune::log {

struct Record {
    QString source;   // empty for console lines
    QString message;  // the whole line for console lines
};

// Writes one console line, exactly as given.
void console(const QString& line);

// Writes one message to the diagnostic log under a source name.
void diagnostic(const QString& message, const QString& source);

// While a sink is installed every record goes to it instead of the terminal.
using Sink = std::function<void(const Record&)>;
void setSink(Sink sink);

}  // namespace kestrune::log
