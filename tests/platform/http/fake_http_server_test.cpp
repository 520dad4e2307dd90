// The fake server is what every HTTP test stands on, so its own rules are checked here.
#include "platform/async/task.h"
#include "support/http/fake_http_server.h"

#include <QCoroAbstractSocket>
#include <QCoroIODevice>
#include <QTcpSocket>
#include <gtest/gtest.h>

using namespace std::chrono_literals;
using kestrune::test::FakeHttpServer;
using kestrune::test::FakeResponse;
using kestrune::test::RecordedRequest;

namespace {

// Sends `raw` over one connection and reads until `until` has arrived.
QCoro::Task<QByteArray> exchange(quint16 port, QByteArray raw, QByteArray until)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!co_await qCoro(socket).waitForConnected(5s))
        throw std::runtime_error("no connection");
    // All of raw is written in one go, so a second request in it may reach the server before the
    // first is answered.
    socket.write(raw);
    QByteArray received;
    // TCP may cut the reply at any point, so the pieces are joined and the whole is searched again
    // after each read. An empty read, after five seconds without data or a closed connection, ends
    // the wait with an error.
    while (!received.contains(until)) {
        const QByteArray chunk = co_await qCoro(socket).readAll(5s);
        if (chunk.isEmpty())
            throw std::runtime_error("no more data");
        received += chunk;
    }
    co_return received;
}

TEST(FakeHttpServer, AnswersTwoRequestsOnOneConnectionAndRecordsThemAsSent)
{
    FakeHttpServer server;
    server.enqueue(FakeResponse::json(200, {{"n", 1}}));
    server.enqueue(FakeResponse::json(201, {{"n", 2}}));
    // The second body holds a line break within its five bytes, so the server has to read it by
    // Content-Length and not by line.
    const QByteArray raw = "GET /a HTTP/1.1\r\nHost: x\r\n\r\n"
                           "POST /b/c%20d?x=1+2&y=%C3%A9&flag HTTP/1.1\r\nHost: x\r\n"
                           "X-MiXed-Case: some value\r\nContent-Length: 5\r\n\r\nab\r\nc";
    // Waiting for the second body means that both replies are in.
    const QByteArray received = kestrune::async::waitFor(exchange(server.port(), raw, R"({"n":2})"));

    EXPECT_TRUE(received.startsWith("HTTP/1.1 200 OK\r\n"));
    // The next status line must follow the first body directly: {"n":1} is 7 bytes long, as its
    // Content-Length says.
    EXPECT_TRUE(received.contains("\r\n\r\n{\"n\":1}HTTP/1.1 201 Created\r\n")) << received.toStdString();
    EXPECT_TRUE(received.contains("Content-Length: 7\r\n"));

    ASSERT_EQ(server.requests().size(), 2u);
    const RecordedRequest& first = server.requests()[0];
    EXPECT_EQ(first.method, "GET");
    EXPECT_EQ(first.path, "/a");
    EXPECT_TRUE(first.body.isEmpty());
    const RecordedRequest& second = server.requests()[1];
    EXPECT_EQ(second.method, "POST");
    EXPECT_EQ(second.path, "/b/c%20d");
    // The raw query keeps its encoding, while the parsed one turns + into a space and %C3%A9 into
    // one letter, and gives flag an empty value.
    EXPECT_EQ(second.rawQuery, "x=1+2&y=%C3%A9&flag");
    const std::vector<std::pair<QString, QString>> query = {{"x", "1 2"}, {"y", "\u00e9"}, {"flag", ""}};
    EXPECT_EQ(second.query, query);
    EXPECT_EQ(second.body, "ab\r\nc");
    EXPECT_EQ(second.header("x-mixed-case"), QByteArray("some value"));
    // header() finds the name in any case, but the recorded list must keep the spelling that was
    // sent.
    const auto spelt = std::find_if(second.headers.begin(), second.headers.end(),
                                    [](const auto& h) { return h.first == "X-MiXed-Case"; });
    EXPECT_NE(spelt, second.headers.end());
}

TEST(FakeHttpServer, PicksThePathQueueThenTheCommonQueueThenTheHandler)
{
    FakeHttpServer server;
    server.enqueue("/special", FakeResponse::json(200, {{"from", "path queue"}}));
    server.enqueue(FakeResponse::json(200, {{"from", "common queue"}}));
    server.setHandler([](const RecordedRequest& r) {
        return FakeResponse::json(200, {{"from", "handler " + r.path.toStdString()}});
    });
    struct Case {
        QByteArray path;
        const char* expected;
    };
    // The order matters, since a queued reply is used up once given. /other takes the common one
    // and /special its own; with both queues empty, the next two requests fall through to the
    // handler.
    const Case cases[] = {
        {"/other", R"({"from":"common queue"})"},
        {"/special", R"({"from":"path queue"})"},
        {"/special", R"({"from":"handler /special"})"},
        {"/other", R"({"from":"handler /other"})"},
    };
    for (const auto& c : cases) {
        // Reading stops at the first closing brace, which ends these flat JSON bodies.
        const QByteArray reply =
            kestrune::async::waitFor(exchange(server.port(), "GET " + c.path + " HTTP/1.1\r\nHost: x\r\n\r\n", "}"));
        EXPECT_TRUE(reply.endsWith(c.expected)) << c.path.toStdString() << ": " << reply.toStdString();
    }

    // With no queue and no handler the answer is 404. Its body still needs a closing brace, or
    // exchange() would fail instead of returning.
    FakeHttpServer bare;
    const QByteArray reply =
        kestrune::async::waitFor(exchange(bare.port(), "GET /nothing HTTP/1.1\r\nHost: x\r\n\r\n", "}"));
    EXPECT_TRUE(reply.startsWith("HTTP/1.1 404 Not Found\r\n"));
}

}  // namespace
