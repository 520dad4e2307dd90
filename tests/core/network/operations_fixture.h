#pragma once
// GitHubClient as the application wires it, signed in with a token, with GitHub played by a
// loopback fake server and the keychain by an in-memory store.

#include "core/auth/auth_provider.h"
#include "core/auth/token_storage.h"
#include "core/network/github_client.h"
#include "core/network/github_endpoints.h"
#include "platform/async/task.h"
#include "platform/providers/providers.h"
#include "platform/storage/memory_secure_store.h"
#include "support/failure_of.h"
#include "support/http/fake_http_server.h"
#include "support/log_capture.h"

#include <QTcpServer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>

namespace kestrune::test {

using Json = nlohmann::ordered_json;

inline const QString operationsToken = QStringLiteral("ghp_OperationsSecretToken9876543210");

// Awaits a call for its effect only, whatever it returns.
template <typename T>
QCoro::Task<> discard(QCoro::Task<T> call)
{
    co_await std::move(call);
}

// A loopback address where nothing listens: the port was free a moment ago.
inline QString closedAddress()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const QString address = QStringLiteral("http://127.0.0.1:%1").arg(probe.serverPort());
    probe.close();
    return address;
}

inline std::unique_ptr<ProviderContainer> signedInContainer(const GitHubEndpoints& endpoints,
                                                            std::shared_ptr<SecureStore> store)
{
    auto container = std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{
        secureStoreProvider.overrideWithValue(std::move(store)),
        gitHubEndpointsProvider.overrideWithValue(endpoints),
    });
    async::waitFor(container->notifier(authStateProvider)->signInWithToken(operationsToken));
    return container;
}

class OperationsTest : public ::testing::Test {
protected:
    void TearDown() override { EXPECT_NO_SECRET_IN_LOG(capture, operationsToken); }

    GitHubClient& client() { return *container->read(githubClientProvider); }

    // One answer for the next request, whatever its path.
    void answer(const Json& body, int status = 200) { github.enqueue(FakeResponse::json(status, body)); }

    const RecordedRequest& onlyRequest() const
    {
        if (github.requests().size() != 1u)
            throw std::logic_error("expected exactly one request, got " + std::to_string(github.requests().size()));
        return github.requests().front();
    }

    LogCapture capture;
    FakeHttpServer github;
    std::shared_ptr<MemorySecureStore> store = std::make_shared<MemorySecureStore>();
    std::unique_ptr<ProviderContainer> container =
        signedInContainer(GitHubEndpoints{github.baseUrl(), github.baseUrl() + "/graphql"}, store);
};

}  // namespace kestrune::test
