#pragma once
// The one HTTP client every GitHub call goes through: the REST root as base address, 30 s without
// progress while connecting or receiving, GitHub's v3 JSON "Accept" header and a User-Agent naming
// the application, JSON bodies and answers, at most 5 redirects, and the steps AuthInterceptor,
// RateLimitInterceptor and LoggingInterceptor, in that order.

#include "platform/http/http_client.h"
#include "platform/providers/providers.h"

#include <chrono>
#include <memory>

namespace kestrune {

struct GitHubEndpoints;

// Connect and receive alike; Qt's transfer time-out stands for both.
inline constexpr std::chrono::milliseconds apiHttpTimeout{30'000};

// "Kestrune/<version>": GitHub asks every client to name itself (Qt would send "Mozilla/5.0").
QString apiUserAgent();

// The client's settings over `endpoints`, without its steps.
HttpClientOptions apiHttpClientOptions(const GitHubEndpoints& endpoints);

// Makes the configured client; its AuthInterceptor keeps `ref` to read the sign-in state.
std::shared_ptr<HttpClient> makeApiHttpClient(Ref& ref);

// Made on first use and kept for the application's lifetime; it watches nothing, so signing in
// or out never rebuilds it.
extern const Provider<std::shared_ptr<HttpClient>> apiHttpClientProvider;

}  // namespace kestrune
