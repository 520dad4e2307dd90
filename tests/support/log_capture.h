#pragma once
// Captures console and diagnostic lines while alive, so tests can assert what was (and was not)
// written.

#include "platform/base/log.h"

#include <QStringList>
#include <mutex>
#include <vector>

namespace kestrune::test {

class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Console lines as written; diagnostic messages as "[source] message".
    QStringList lines() const;
    std::vector<log::Record> records() const;
    bool contains(const QString& exactLine) const;
    bool anyContains(const QString& fragment) const;
    void clear();

private:
    mutable std::mutex mutex_;
    std::vector<log::Record> records_;
};

}  // namespace kestrune::test

// Fails the current test when `secret` appears in any captured line.
#define EXPECT_NO_SECRET_IN_LOG(capture, secret)                                                                       \
    do {                                                                                                               \
        for (const QString& line_ : (capture).lines())                                                                 \
            EXPECT_FALSE(line_.contains(secret)) << "secret leaked in log line: " << line_.size() << " chars";         \
    } while (0)
