/*
 * Runs the server side of the HTTP exchange on Qt signals: a new connection gets an entry in
 * connections_, and arriving bytes collect in that entry's buffer until takeRequest() can cut a
 * whole request off its front. onReadyRead() records the request, then either parks it in held_,
 * falls silent, or writes what answerFor() picks. The silenced flag stops parsing on a connection,
 * so answers never overtake a request that still waits. release() answers parked requests and
 * re-enters onReadyRead() for bytes that came in meanwhile.
 */
#include "support/http/fake_http_server.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QUrl>

#include <algorithm>
#include <stdexcept>

namespace kestrune::test {

namespace {

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 409: return "Conflict";
    case 422: return "Unprocessable Entity";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    // An unlisted status still needs a third part in its status line, so 418 is sent as "HTTP/1.1
    // 418 Status".
    default: return "Status";
    }
}

bool sameName(const QByteArray& a, const QByteArray& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The first match wins when a header is repeated. Serves both received requests and the canned
// responses in serialize().
std::optional<QByteArray> findHeader(const RawHeaders& headers, const QByteArray& name)
{
    for (const auto& [n, v] : headers)
        if (sameName(n, name))
            return v;
    return std::nullopt;
}

QString decodeQueryPart(QByteArray part)
{
    // Plus signs turn into spaces before percent-decoding, so an encoded plus survives: "a+b%2Bc"
    // becomes "a b+c".
    part.replace('+', ' ');
    return QUrl::fromPercentEncoding(part);
}

// Parses one whole request at the start of `buffer` and removes it; nothing when it has not all
// arrived yet.
std::optional<RecordedRequest> takeRequest(QByteArray& buffer)
{
    const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
    // The buffer is left untouched here, so the next read starts over with the longer buffer.
    if (headEnd < 0)
        return std::nullopt;
    // Splitting at the line feed leaves a carriage return on the lines, which the trimmed() calls
    // below take off.
    const QList<QByteArray> lines = buffer.left(headEnd).split('\n');

    RecordedRequest request;
    // value() yields an empty array for a missing part, so a malformed request line gives an empty
    // method or path instead of an index out of range.
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    request.method = requestLine.value(0);
    const QByteArray target = requestLine.value(1);
    const qsizetype question = target.indexOf('?');
    // For "/a?b=1&c" the path is "/a", the raw query "b=1&c", and the decoded pairs are (b, 1) and
    // (c, empty).
    request.path = question < 0 ? target : target.left(question);
    request.rawQuery = question < 0 ? QByteArray() : target.mid(question + 1);
    for (const QByteArray& item : request.rawQuery.split('&')) {
        if (item.isEmpty())
            continue;
        // Only the first equals sign separates, so "a=b=c" is name "a" with value "b=c". Splitting
        // comes before decoding, which keeps an encoded "&" or "=" inside its part.
        const qsizetype eq = item.indexOf('=');
        request.query.emplace_back(decodeQueryPart(eq < 0 ? item : item.left(eq)),
                                   decodeQueryPart(eq < 0 ? QByteArray() : item.mid(eq + 1)));
    }
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        request.headers.emplace_back(line.left(colon), line.mid(colon + 1).trimmed());
    }

    // A length that does not parse counts as no body; the test then sees what was sent.
    const qsizetype length =
        std::max<qsizetype>(0, findHeader(request.headers, "Content-Length").value_or("0").toLongLong());
    const qsizetype bodyStart = headEnd + 4;
    // The head is complete but the body is not: the parsed head is dropped and parsed again once
    // more bytes are there.
    if (buffer.size() - bodyStart < length)
        return std::nullopt;
    request.body = buffer.mid(bodyStart, length);
    // Bytes past this request stay in the buffer; they are the start of the next one on the same
    // connection.
    buffer.remove(0, bodyStart + length);
    return request;
}

QByteArray serialize(const FakeResponse& response, bool close)
{
    QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status) + "\r\n";
    for (const auto& [name, value] : response.headers)
        out += name + ": " + value + "\r\n";
    // On a connection that stays open, the length is how the client knows where the body ends.
    if (!findHeader(response.headers, "Content-Length"))
        out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    if (close)
        out += "Connection: close\r\n";
    out += "\r\n";
    out += response.body;
    return out;
}

}  // namespace

FakeResponse FakeResponse::json(int status, const nlohmann::ordered_json& body, RawHeaders headers)
{
    headers.emplace_back("Content-Type", "application/json; charset=utf-8");
    return {status, std::move(headers), QByteArray::fromStdString(body.dump()), false};
}

FakeResponse FakeResponse::bytes(int status, QByteArray body, QByteArray contentType, RawHeaders headers)
{
    headers.emplace_back("Content-Type", std::move(contentType));
    return {status, std::move(headers), std::move(body), false};
}

FakeResponse FakeResponse::redirect(const QByteArray& location, int status)
{
    return {status, {{"Location", location}}, {}, false};
}

FakeResponse FakeResponse::silence()
{
    FakeResponse response;
    response.neverAnswer = true;
    return response;
}

std::optional<QByteArray> RecordedRequest::header(const QByteArray& name) const
{
    return findHeader(headers, name);
}

nlohmann::ordered_json RecordedRequest::json() const
{
    return nlohmann::ordered_json::parse(body.cbegin(), body.cend());
}

FakeHttpServer::FakeHttpServer()
{
    // Port 0 lets the system choose; baseUrl() and port() report the choice.
    if (!server_.listen(QHostAddress::LocalHost, 0))
        throw std::runtime_error("fake server: cannot listen on 127.0.0.1");
    QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
        // One signal can stand for several pending connections, so all of them are taken.
        while (QTcpSocket* socket = server_.nextPendingConnection()) {
            connections_[socket] = {};
            QObject::connect(socket, &QTcpSocket::readyRead, &server_, [this, socket] { onReadyRead(socket); });
            // Erasing the entry is how release() learns that a parked request has lost its client.
            // The socket is deleted later because this runs inside its own signal.
            QObject::connect(socket, &QTcpSocket::disconnected, &server_, [this, socket] {
                connections_.erase(socket);
                socket->deleteLater();
            });
        }
    });
}

FakeHttpServer::~FakeHttpServer()
{
    // The socket handlers capture this and use connections_, so they are detached while the
    // members still exist.
    stopListening();
}

void FakeHttpServer::stopListening()
{
    for (auto& [socket, connection] : connections_) {
        // Must come before abort(), which can emit disconnected: that handler would erase from
        // connections_ while this loop walks it.
        QObject::disconnect(socket, nullptr, &server_, nullptr);
        socket->abort();
        socket->deleteLater();
    }
    connections_.clear();
    held_.clear();
    server_.close();
}

QString FakeHttpServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort());
}

quint16 FakeHttpServer::port() const
{
    return server_.serverPort();
}

void FakeHttpServer::enqueue(FakeResponse response)
{
    anyPath_.push_back(std::move(response));
}

void FakeHttpServer::enqueue(const QByteArray& path, FakeResponse response)
{
    byPath_[path].push_back(std::move(response));
}

void FakeHttpServer::setHandler(Handler handler)
{
    handler_ = std::move(handler);
}

void FakeHttpServer::hold(const QByteArray& path)
{
    heldPaths_.push_back(path);
}

void FakeHttpServer::release(const QByteArray& path)
{
    // Drops every copy of the path, so one release undoes repeated holds. It comes first so that
    // further requests to this path, parsed below, are not parked again.
    std::erase(heldPaths_, path);
    // The matches are moved out before any is answered, because onReadyRead() below can add to
    // held_.
    std::vector<std::pair<QTcpSocket*, RecordedRequest>> waiting;
    for (auto it = held_.begin(); it != held_.end();) {
        if (it->second.path == path) {
            waiting.push_back(std::move(*it));
            it = held_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& [socket, request] : waiting) {
        auto found = connections_.find(socket);
        if (found == connections_.end())
            continue;  // the client gave up meanwhile
        // The answer is chosen now, not on arrival, so one queued while the request waited still
        // counts.
        const FakeResponse response = answerFor(request);
        const bool close = sameName(request.header("Connection").value_or(QByteArray()), "close");
        found->second.silenced = false;
        socket->write(serialize(response, close));
        if (close) {
            socket->disconnectFromHost();
            continue;
        }
        // Requests buffered during the wait have had their readyRead already, so they are picked
        // up here.
        onReadyRead(socket);
    }
}

FakeResponse FakeHttpServer::answerFor(const RecordedRequest& request)
{
    auto queued = byPath_.find(request.path);
    // A drained queue stays in the map, hence the check for empty before falling through to the
    // next source.
    if (queued != byPath_.end() && !queued->empty()) {
        FakeResponse response = std::move(queued->front());
        queued->pop_front();
        return response;
    }
    if (!anyPath_.empty()) {
        FakeResponse response = std::move(anyPath_.front());
        anyPath_.pop_front();
        return response;
    }
    if (handler_)
        return handler_(request);
    return FakeResponse::json(404, {{"message", "Not Found"}});
}

void FakeHttpServer::onReadyRead(QTcpSocket* socket)
{
    auto found = connections_.find(socket);
    if (found == connections_.end())
        return;
    Connection& connection = found->second;
    // Bytes are collected even on a silenced connection, ready for a later release().
    connection.buffer += socket->readAll();
    while (!connection.silenced) {
        std::optional<RecordedRequest> request = takeRequest(connection.buffer);
        if (!request)
            return;
        // Recorded before an answer is chosen, so a handler already finds its own request in
        // requests().
        requests_.push_back(*request);
        if (std::find(heldPaths_.begin(), heldPaths_.end(), request->path) != heldPaths_.end()) {
            connection.silenced = true;
            held_.emplace_back(socket, *request);
            return;
        }
        const FakeResponse response = answerFor(*request);
        if (response.neverAnswer) {
            connection.silenced = true;
            return;
        }
        const bool close = sameName(request->header("Connection").value_or(QByteArray()), "close");
        socket->write(serialize(response, close));
        // Pending bytes are still sent before the socket closes. Nothing may touch the connection
        // entry afterwards, since the disconnected handler erases it.
        if (close) {
            socket->disconnectFromHost();
            return;
        }
    }
}

}  // namespace kestrune::test
