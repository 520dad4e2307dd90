#pragma once
// The three steps every GitHub request, answer and error passes through, in this order:
// AuthInterceptor (the bearer token; sign-out on 401), RateLimitInterceptor (GitHub's rate-limit
// headers) and LoggingInterceptor (the traffic on the console, "[GitHub API] ").

#include "core/network/github_endpoints.h"
#include "platform/http/http_interceptor.h"
#include "platform/providers/providers.h"

#include <QString>

#include <optional>

namespace kestrune {

// Adds "Authorization: Bearer <token>" from the current sign-in state to requests for the
// configured GitHub origins only, and signs the user out when GitHub refuses the current token.
// In demo mode a request for GitHub fails with GitHubSignInRequired before anything is sent.
class AuthInterceptor final : public HttpInterceptor {
public:
    AuthInterceptor(Ref ref, GitHubEndpoints endpoints);

    QCoro::Task<HttpStep> onRequest(HttpRequest& request) override;
    QCoro::Task<HttpStep> onError(HttpError& error) override;

    // The reference through which the sign-in state and its notifier are reached.
    Ref& ref() { return ref_; }

private:
    // Whether the refused request had the token the user is signed in with now (and the answer
    // came from GitHub itself): only then does the 401 say anything about the current sign-in.
    // The demo marker never counts: the caller gets the error, the demo user stays signed in.
    bool refusedCurrentToken(const HttpError& error);

    Ref ref_;
    GitHubEndpoints endpoints_;
};

// Follows "x-ratelimit-remaining" and "x-ratelimit-reset" on successful answers, warns below 100
// requests left, and turns a 403 or 429 for an exhausted limit into an error that says when it
// resets; a secondary limit (a "retry-after", or a 429 without a remaining count of 0) into one
// that says when to try again.
class RateLimitInterceptor final : public HttpInterceptor {
public:
    QCoro::Task<HttpStep> onResponse(HttpResponse& response) override;
    QCoro::Task<HttpStep> onError(HttpError& error) override;

    // The last values seen on a successful answer; null until seen, or when the last one did not
    // parse. The reset is in seconds since the epoch.
    std::optional<qint64> remaining() const { return remaining_; }
    std::optional<qint64> reset() const { return reset_; }

private:
    std::optional<qint64> remaining_;
    std::optional<qint64> reset_;
};

// Writes every request, answer and error to the console under "[GitHub API] ", with the value of
// any "Authorization" header masked.
class LoggingInterceptor final : public HttpInterceptor {
public:
    static constexpr auto mask = "***";

    QCoro::Task<HttpStep> onRequest(HttpRequest& request) override;
    QCoro::Task<HttpStep> onResponse(HttpResponse& response) override;
    QCoro::Task<HttpStep> onError(HttpError& error) override;
};

}  // namespace kestrune
