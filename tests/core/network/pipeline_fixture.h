#pragma once
// A provider container wired as the application wires it, except that GitHub is a loopback fake
// server and the keychain an in-memory store. Every test checks that no console line carried the
// token.

#include "core/auth/auth_provider.h"
#include "core/auth/held_secure_store.h"
#include "core/auth/token_storage.h"
#include "core/network/api_http_client.h"
#include "core/network/github_client.h"
#include "core/network/github_endpoints.h"
#include "platform/async/task.h"
#include "platform/providers/providers.h"
#include "support/http/fake_http_server.h"
#include "support/http/http_failure.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <memory>

namespace kestrune::test {

inline const QString pipelineToken = QStringLiteral("ghp_PipelineSecretToken0123456789");

class PipelineTest : public ::testing::Test {
protected:
    void TearDown() override { EXPECT_NO_SECRET_IN_LOG(capture, pipelineToken); }

    HttpClient& http() { return *container.read(githubClientProvider)->http(); }
    std::shared_ptr<AuthNotifier> auth() { return container.notifier(authStateProvider); }
    AsyncValue<AuthState> authState() { return container.read(authStateProvider); }
    // Signed in as onboarding does it: the token stored, then GitHub's login for it recorded.
    void signIn(const QString& token = pipelineToken)
    {
        async::waitFor(auth()->signInWithToken(token));
        async::waitFor(auth()->updateUserInfo(QStringLiteral("octocat")));
    }
    HttpResponse get(const QString& path) { return async::waitFor(http().get(path)); }

    // Lines the logging step wrote, and the rate-limit warnings.
    QStringList linesStartingWith(const QString& prefix) const
    {
        QStringList found;
        for (const QString& line : capture.lines())
            if (line.startsWith(prefix))
                found << line;
        return found;
    }

    FakeHttpServer github;
    std::shared_ptr<HeldSecureStore> store = std::make_shared<HeldSecureStore>();
    LogCapture capture;
    ProviderContainer container{{
        secureStoreProvider.overrideWithValue(store),
        gitHubEndpointsProvider.overrideWithValue(GitHubEndpoints{github.baseUrl(), github.baseUrl() + "/graphql"}),
    }};
};

}  // namespace kestrune::test
