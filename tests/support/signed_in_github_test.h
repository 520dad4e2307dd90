#pragma once
// A test signed in with a token against a loopback GitHub that answers from `answers` by path
// (404 otherwise), over a fresh database in a temporary data folder, at a fixed time. The log must not
// show the token.

#include "core/auth/auth_provider.h"
#include "core/auth/token_storage.h"
#include "core/database/database.h"
#include "core/network/github_endpoints.h"
#include "platform/async/task.h"
#include "platform/storage/memory_secure_store.h"
#include "support/fixed_clock.h"
#include "support/http/fake_http_server.h"
#include "support/log_capture.h"
#include "support/temp_data_folder.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <utility>

namespace kestrune::test {

class SignedInGitHubTest : public ::testing::Test {
protected:
    explicit SignedInGitHubTest(QString token) : token_(std::move(token)) {}

    void SetUp() override
    {
        github.setHandler([this](const RecordedRequest& request) {
            const auto it = answers.find(request.path);
            return it != answers.end() ? it->second
                                       : FakeResponse::json(404, nlohmann::ordered_json{{"message", "Not Found"}});
        });
        // Signed in as onboarding leaves it: the token stored and GitHub's login for it recorded.
        async::waitFor(container.notifier(authStateProvider)->signInWithToken(token_));
        async::waitFor(container.notifier(authStateProvider)->updateUserInfo(QStringLiteral("octocat")));
    }
    void TearDown() override { EXPECT_NO_SECRET_IN_LOG(capture, token_); }

    TempDataFolder dataFolder;
    FixedClock clock{localTime(2024, 5, 6, 9, 30, 0, 500)};
    LogCapture capture;
    FakeHttpServer github;
    std::shared_ptr<AppDatabase> database = std::make_shared<AppDatabase>();
    ProviderContainer container{{
        secureStoreProvider.overrideWithValue(std::shared_ptr<SecureStore>(std::make_shared<MemorySecureStore>())),
        gitHubEndpointsProvider.overrideWithValue(GitHubEndpoints{github.baseUrl(), github.baseUrl() + "/graphql"}),
        databaseProvider.overrideWithValue(database),
    }};
    std::map<QByteArray, FakeResponse> answers;

private:
    QString token_;
};

}  // namespace kestrune::test
