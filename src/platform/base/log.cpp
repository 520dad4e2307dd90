#include "platform/base/log.h"

#include <QCoreApplication>
#include <QPointer>

#include <cstdio>
#include <mutex>

namespace kestrune::log {
namespace {

// Console lines are gathered and written to standard output together: the HTTP log alone writes
// dozens of lines, some of hundreds of kilobytes, per request, and one write with a flush each
// cost more than the request. The gathered lines go out when they reach kFlushBytes, once the
// event loop has finished the turn that wrote them, before any diagnostic message (so the two
// outputs keep their order on a shared terminal), and at exit.
constexpr qsizetype kFlushBytes = 64 * 1024;

struct Output {
    std::mutex mutex;
    Sink sink;
    QByteArray pending;
    // The application object a flush is posted to, while one is.
    QPointer<QCoreApplication> flushPostedTo;

    ~Output() { writePending(); }

    // With the mutex held.
    void writePending()
    {
        if (pending.isEmpty())
            return;
        std::fwrite(pending.constData(), 1, static_cast<size_t>(pending.size()), stdout);
        std::fflush(stdout);
        pending.clear();
    }
};

Output& output()
{
    static Output o;
    return o;
}

void flushPosted()
{
    Output& o = output();
    std::lock_guard lock(o.mutex);
    o.flushPostedTo.clear();
    o.writePending();
}

// A console line of `prefix` and `utf8`, with the mutex held.
void writeConsoleLine(Output& o, const QString& prefix, QByteArrayView utf8)
{
    const QByteArray head = prefix.toUtf8();
    if (o.pending.size() + head.size() + utf8.size() >= kFlushBytes) {
        // A long line goes out at once, without being copied into the gathered ones first.
        o.pending += head;
        o.writePending();
        std::fwrite(utf8.data(), 1, static_cast<size_t>(utf8.size()), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
        return;
    }
    o.pending += head;
    o.pending += utf8;
    o.pending += '\n';
    QCoreApplication* application = QCoreApplication::instance();
    if (!application) {
        o.writePending();
        return;
    }
    if (!o.flushPostedTo) {
        o.flushPostedTo = application;
        QMetaObject::invokeMethod(application, &flushPosted, Qt::QueuedConnection);
    }
}

void write(Record record)
{
    Output& o = output();
    std::lock_guard lock(o.mutex);
    if (o.sink) {
        o.sink(record);
        return;
    }
    if (!record.source.isEmpty()) {
        o.writePending();
        const QByteArray text = ("[" + record.source + "] " + record.message).toUtf8();
        std::fprintf(stderr, "%s\n", text.constData());
        std::fflush(stderr);
        return;
    }
    writeConsoleLine(o, record.message, {});
}

}  // namespace

void console(const QString& line)
{
    write({QString(), line});
}

void console(const QString& prefix, QByteArrayView utf8)
{
    Output& o = output();
    std::lock_guard lock(o.mutex);
    if (o.sink) {
        o.sink({QString(), prefix + QString::fromUtf8(utf8)});
        return;
    }
    writeConsoleLine(o, prefix, utf8);
}

void diagnostic(const QString& message, const QString& source)
{
    write({source, message});
}

void setSink(Sink s)
{
    Output& o = output();
    std::lock_guard lock(o.mutex);
    o.writePending();
    o.sink = std::move(s);
}

}  // namespace kestrune::log
