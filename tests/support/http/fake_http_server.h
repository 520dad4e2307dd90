#pragma once
// A loopback HTTP/1.1 server for tests: listens on 127.0.0.1 at a free port, answers with canned
// responses (queued per path or in arrival order, or from a handler) and records every request
// exactly as it arrived. It runs on the test's own event loop, so awaiting a client call is
// enough for the server side to have happened.

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QTcpServer>
#include <nlohmann/json.hpp>

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

class QTcpSocket;

namespace kestrune::test {

using RawHeaders = std::vector<std::pair<QByteArray, QByteArray>>;

struct FakeResponse {
    int status = 200;
    RawHeaders headers;  // written as given; Content-Length is added unless named here
    QByteArray body;
    bool neverAnswer = false;  // read the request, record it, and stay silent

    static FakeResponse json(int status, const nlohmann::ordered_json& body, RawHeaders headers = {});
    static FakeResponse bytes(int status, QByteArray body, QByteArray contentType, RawHeaders headers = {});
    static FakeResponse redirect(const QByteArray& location, int status = 302);
    static FakeResponse silence();
};

struct RecordedRequest {
    QByteArray method;
    QByteArray path;                                 // as sent, still percent-encoded, without the query
    QByteArray rawQuery;                             // as sent, without the "?"
    std::vector<std::pair<QString, QString>> query;  // decoded, in the order sent
    RawHeaders headers;                              // names with the case they were sent in
    QByteArray body;

    // The first header of that name, matched without regard to case.
    std::optional<QByteArray> header(const QByteArray& name) const;
    nlohmann::ordered_json json() const;  // the body parsed; throws when it is not JSON
};

class FakeHttpServer {
public:
    using Handler = std::function<FakeResponse(const RecordedRequest&)>;

    FakeHttpServer();
    ~FakeHttpServer();
    FakeHttpServer(const FakeHttpServer&) = delete;
    FakeHttpServer& operator=(const FakeHttpServer&) = delete;

    // "http://127.0.0.1:<port>", without a trailing slash.
    QString baseUrl() const;
    quint16 port() const;

    // Which answer a request gets: the next one queued for its path, else the next one queued
    // for any path, else the handler's, else a 404 with a small JSON body.
    void enqueue(FakeResponse response);
    void enqueue(const QByteArray& path, FakeResponse response);
    void setHandler(Handler handler);

    // Requests to a held path are recorded but not answered until that path is released; each
    // then gets the answer it would have had. Lets a test look at a client while it waits.
    void hold(const QByteArray& path);
    void release(const QByteArray& path);
    // Requests waiting on a held path.
    size_t heldCount() const { return held_.size(); }

    // Closes every connection and stops listening: from then on the client's connections are
    // refused, as by a server that has gone away.
    void stopListening();

    const std::vector<RecordedRequest>& requests() const { return requests_; }
    void clearRequests() { requests_.clear(); }

private:
    struct Connection {
        QByteArray buffer;
        bool silenced = false;
    };

    void onReadyRead(QTcpSocket* socket);
    FakeResponse answerFor(const RecordedRequest& request);

    QTcpServer server_;
    std::map<QTcpSocket*, Connection> connections_;
    std::deque<FakeResponse> anyPath_;
    QHash<QByteArray, std::deque<FakeResponse>> byPath_;
    Handler handler_;
    std::vector<RecordedRequest> requests_;
    std::vector<QByteArray> heldPaths_;
    std::vector<std::pair<QTcpSocket*, RecordedRequest>> held_;
};

}  // namespace kestrune::test
