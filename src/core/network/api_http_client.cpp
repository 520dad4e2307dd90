/*
 * Builds the GitHub client in two stages, plain options derived from the endpoints and then the
 * steps that need the container, and hands the factory to a provider that runs it on first use.
 */
#include "core/network/api_http_client.h"

#include "core/network/api_interceptor.h"
#include "core/network/failure_text.h"
#include "core/network/github_endpoints.h"

namespace kestrune {

QString apiUserAgent()
{
    return QStringLiteral(KESTRUNE_APPLICATION_NAME "/" KESTRUNE_APPLICATION_VERSION);
}

HttpClientOptions apiHttpClientOptions(const GitHubEndpoints& endpoints)
{
    // Since only 2xx succeeds, a 401, 403 or 429 reaches the onError of the steps, where sign-out
    // and rate limits are handled.
    return {
        .baseUrl = endpoints.restRoot,
        .timeout = apiHttpTimeout,
        .headers = {{QStringLiteral("Accept"), QStringLiteral("application/vnd.github.v3+json")},
                    {QStringLiteral("User-Agent"), apiUserAgent()}},
        .maxRedirects = 5,
        .responseType = ResponseType::Json,
        .statusMustSucceed = true,
        .extra = {{QString::fromLatin1(failureServiceNote), QStringLiteral("GitHub")}},
    };
}

std::shared_ptr<HttpClient> makeApiHttpClient(Ref& ref)
{
    // Read, not watched: the endpoints are fixed for the container's lifetime.
    const GitHubEndpoints endpoints = ref.read(gitHubEndpointsProvider);
    auto client = std::make_shared<HttpClient>(apiHttpClientOptions(endpoints));
    // The order matters: logging comes last, so the request it writes already carries the
    // Authorization header, which it masks.
    client->addInterceptor(std::make_shared<AuthInterceptor>(ref, endpoints));
    client->addInterceptor(std::make_shared<RateLimitInterceptor>());
    client->addInterceptor(std::make_shared<LoggingInterceptor>());
    return client;
}

}  // namespace kestrune

namespace kestrune {

const Provider<std::shared_ptr<HttpClient>> apiHttpClientProvider{"apiHttpClientProvider", makeApiHttpClient};

}  // namespace kestrune
