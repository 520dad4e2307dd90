#include "platform/base/log.h"

#include <cstdio>
#include <mutex>

namespace kestrune::log {
namespace {
std::mutex mutex;
Sink& sink()
{
    static Sink s;
    return s;
}

void write(Record record)
{
    std::lock_guard lock(mutex);
    if (sink()) {
        sink()(record);
        return;
    }
    const QByteArray text = record.source.isEmpty()
        ? record.message.toUtf8()
        : ("[" + record.source + "] " + record.message).toUtf8();
    std::fprintf(record.source.isEmpty() ? stdout : stderr, "%s\n", text.constData());
    std::fflush(record.source.isEmpty() ? stdout : stderr);
}
}  // namespace

void console(const QString& line) { write({QString(), line}); }

void diagnostic(const QString& message, const QString& source) { write({source, message}); }

void setSink(Sink s)
{
    std::lock_guard lock(mutex);
    sink() = std::move(s);
}

}  // namespace kestrune::log
