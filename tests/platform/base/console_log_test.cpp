// The console log without a sink: its lines reach standard output whole and in order, once the
// event loop has finished the turn that wrote them, before any diagnostic message and at once
// when they are long; text given in UTF-8 is written as it came.
#include "platform/base/log.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <unistd.h>

namespace kestrune {
namespace {

// Standard output and error go to files while it lives.
class Redirected {
public:
    Redirected()
    {
        std::fflush(stdout);
        std::fflush(stderr);
        savedOut_ = ::dup(STDOUT_FILENO);
        savedErr_ = ::dup(STDERR_FILENO);
        std::freopen(qPrintable(out()), "w", stdout);
        std::freopen(qPrintable(err()), "w", stderr);
    }
    ~Redirected()
    {
        std::fflush(stdout);
        std::fflush(stderr);
        ::dup2(savedOut_, STDOUT_FILENO);
        ::dup2(savedErr_, STDERR_FILENO);
        ::close(savedOut_);
        ::close(savedErr_);
    }
    QString out() const { return folder_.filePath("out"); }
    QString err() const { return folder_.filePath("err"); }
    static QByteArray read(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private:
    QTemporaryDir folder_;
    int savedOut_ = -1;
    int savedErr_ = -1;
};

TEST(ConsoleLog, LinesGoOutTogetherInOrderWithoutAnyBeingLost)
{
    QByteArray expected;
    {
        Redirected files;
        log::console(QStringLiteral("[GitHub API] Request: GET /repos/acme/api"));
        log::console(QStringLiteral("[GitHub API] Body: "), QByteArrayView("{\"name\":\"caf\xC3\xA9\"}"));
        expected += "[GitHub API] Request: GET /repos/acme/api\n[GitHub API] Body: {\"name\":\"caf\xC3\xA9\"}\n";
        // Gathered until the turn is over.
        EXPECT_EQ(Redirected::read(files.out()), QByteArray());
        ASSERT_TRUE(test::waitUntil([&] { return Redirected::read(files.out()) == expected; }));

        // A diagnostic message comes after the console lines written before it.
        log::console(QStringLiteral("[Planning Sync] 2 issue references could not be refreshed"));
        log::diagnostic(QStringLiteral("Commit author lookup failed"), QStringLiteral("IssueActivityService"));
        expected += "[Planning Sync] 2 issue references could not be refreshed\n";
        EXPECT_EQ(Redirected::read(files.out()), expected);
        EXPECT_EQ(Redirected::read(files.err()), "[IssueActivityService] Commit author lookup failed\n");

        // A long line goes out at once, after the short ones before it.
        const QByteArray body(200 * 1024, 'x');
        log::console(QStringLiteral("short"));
        log::console(QStringLiteral("[GitHub API] Body: "), QByteArrayView(body));
        expected += "short\n[GitHub API] Body: " + body + '\n';
        EXPECT_EQ(Redirected::read(files.out()), expected);
    }
}

}  // namespace
}  // namespace kestrune
