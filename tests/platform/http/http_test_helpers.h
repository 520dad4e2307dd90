#pragma once
// Small helpers shared by the HTTP layer's tests.

#include "platform/async/task.h"
#include "platform/http/http_client.h"
#include "support/http/http_failure.h"

#include <gtest/gtest.h>

#include <QTcpServer>
#include <stdexcept>

namespace kestrune::testing_http {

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
