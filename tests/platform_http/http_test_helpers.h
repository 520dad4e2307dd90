#pragma once
// Small helpers shared by the HTTP layer's tests.

#include "platform/async/task.h"
#include "platform/http/http_client.h"

#include <gtest/gtest.h>

#include <QTcpServer>
#include <stdexcept>

namespace kestrune::testing_http {

// The HttpError a call fails with; fails the test when the call succeeds or throws another type.
inline HttpError failureOf(QCoro::Task<HttpResponse> call)
{
    try {
        async::waitFor(std::move(call));
    } catch (const HttpError& e) {
        return e;
    }
    ADD_FAILURE() << "the call succeeded";
    throw std::logic_error("expected an HttpError");
}

// A loopback port that nothing listens on: the port of a server that was opened and closed again.
inline quint16 closedPort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        throw std::runtime_error("cannot find a free port");
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

}  // namespace kestrune::testing_http
