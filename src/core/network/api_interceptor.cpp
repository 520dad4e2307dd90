#include "core/network/api_interceptor.h"

#include "core/auth/auth_provider.h"
#include "core/network/failure_text.h"
#include "core/network/github_sign_in.h"
#include "platform/async/task.h"
#include "platform/base/clock.h"
#include "platform/base/log.h"

#include <QDateTime>
#include <QUrl>

#include <charconv>
#include <utility>

namespace kestrune {

namespace {

const QString authorizationHeader = QStringLiteral("Authorization");
const QString remainingHeader = QStringLiteral("x-ratelimit-remaining");
const QString resetHeader = QStringLiteral("x-ratelimit-reset");
const QString retryAfterHeader = QStringLiteral("retry-after");

// GitHub's advice for a secondary limit that names no wait of its own: at least a minute.
constexpr qint64 defaultRetryAfterSeconds = 60;
// A longer wait than a day is not one GitHub would mean.
constexpr qint64 maxRetryAfterSeconds = 86'400;

// The widest span of instants around the epoch that is written as a date (100,000,000 days each
// way); a reset further out is not a time GitHub could mean, and is treated as not parsed.
constexpr qint64 maxInstantSeconds = 8'640'000'000'000;

bool isAsciiBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// Decimal digits with an optional leading "-", between blanks of ASCII only: trimming every
// Unicode space would let "5\u00a0" through, and toLatin1 would turn what is left into "?".
std::optional<qint64> parseInteger(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    qsizetype first = 0;
    qsizetype last = text->size();
    while (first < last && isAsciiBlank(text->at(first)))
        ++first;
    while (last > first && isAsciiBlank(text->at(last - 1)))
        --last;
    const QStringView digits = QStringView(*text).mid(first, last - first);
    if (digits.isEmpty())
        return std::nullopt;
    QByteArray bytes;
    bytes.reserve(digits.size());
    for (const QChar c : digits) {
        if (c.unicode() > 0x7f)
            return std::nullopt;
        bytes.append(static_cast<char>(c.unicode()));
    }
    qint64 value = 0;
    const char* const end = bytes.constData() + bytes.size();
    const auto [stop, error] = std::from_chars(bytes.constData(), end, value);
    if (error != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

// A count of requests left is never negative.
std::optional<qint64> parseRemaining(const std::optional<QString>& text)
{
    const auto count = parseInteger(text);
    if (!count || *count < 0)
        return std::nullopt;
    return count;
}

std::optional<qint64> parseResetSeconds(const std::optional<QString>& text)
{
    const auto seconds = parseInteger(text);
    if (!seconds || *seconds > maxInstantSeconds || *seconds < -maxInstantSeconds)
        return std::nullopt;
    return seconds;
}

// Local date and time with milliseconds. The form would add three more digits for microseconds,
// but QDateTime holds milliseconds only, so they are always zero and never written.
QString formatInstant(const QDateTime& instant)
{
    return instant.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

QString formatSecondsSinceEpoch(qint64 seconds)
{
    return formatInstant(QDateTime::fromSecsSinceEpoch(seconds, Qt::LocalTime));
}

}  // namespace

// ---- AuthInterceptor

AuthInterceptor::AuthInterceptor(Ref ref, GitHubEndpoints endpoints)
    : ref_(std::move(ref)), endpoints_(std::move(endpoints))
{
}

QCoro::Task<HttpStep> AuthInterceptor::onRequest(HttpRequest& request)
{
    // A read, not a watch: the state is taken anew for every request. While an operation of the
    // notifier runs, the state it had before still counts.
    const auto state = ref_.read(authStateProvider);
    const auto& held = state.valueOrPrevious();
    // The token is GitHub's alone: a request for any other origin goes without it.
    if (held && held->token() && endpoints_.isGitHubAddress(request.url())) {
        // The demo marker is no token: such a request would only be refused, so it never leaves.
        if (*held->token() == QLatin1String(AuthNotifier::demoToken)) {
            log::console(QStringLiteral("[GitHub API] Not sent in demo mode: ") + request.method + QLatin1Char(' ')
                         + QUrl(request.url()).toString(QUrl::RemoveUserInfo));
            throw GitHubSignInRequired();
        }
        request.headers.set(authorizationHeader, QStringLiteral("Bearer ") + *held->token());
    }
    co_return HttpStep::next();
}

QCoro::Task<HttpStep> AuthInterceptor::onError(HttpError& error)
{
    if (error.response() && error.response()->status == 401) {
        try {
            if (refusedCurrentToken(error))
                async::startDetached(ref_.notifier(authStateProvider)->signOut(SignOutReason::tokenRejected),
                                     QStringLiteral("[GitHub API] Sign-out after 401 failed"));
        } catch (...) {
            // The container is going away; there is no sign-in left to end.
            log::console(QStringLiteral("[GitHub API] Sign-out after 401 failed: ")
                         + async::describe(std::current_exception()));
        }
    }
    co_return HttpStep::next();
}

bool AuthInterceptor::refusedCurrentToken(const HttpError& error)
{
    const auto state = ref_.read(authStateProvider);
    // A sign-in or sign-out under way decides the state itself; a late answer to an earlier
    // token must not undo it.
    if (state.isLoading())
        return false;
    const auto& held = state.valueOrPrevious();
    if (!held || !held->token())
        return false;
    // A token still being checked is no sign-in yet: the sign-in that checks it reports the refusal.
    if (held->checking())
        return false;
    // The demo marker is no GitHub token: GitHub always refuses it, and that must not end the demo.
    if (*held->token() == QLatin1String(AuthNotifier::demoToken))
        return false;
    const auto sent = error.request().headers.value(authorizationHeader);
    return sent && *sent == QStringLiteral("Bearer ") + *held->token()
           && endpoints_.isGitHubAddress(error.response()->url);
}

// ---- RateLimitInterceptor

QCoro::Task<HttpStep> RateLimitInterceptor::onResponse(HttpResponse& response)
{
    if (const auto text = response.headers.value(remainingHeader))
        remaining_ = parseRemaining(text);
    if (const auto text = response.headers.value(resetHeader))
        reset_ = parseResetSeconds(text);
    if (remaining_ && *remaining_ < 100)
        log::console(QStringLiteral("[Rate Limit] Warning: Only %1 requests remaining. Resets at %2")
                         .arg(QString::number(*remaining_), formatSecondsSinceEpoch(reset_.value_or(0))));
    co_return HttpStep::next();
}

QCoro::Task<HttpStep> RateLimitInterceptor::onError(HttpError& error)
{
    const auto& response = error.response();
    // GitHub answers an exhausted limit with either status.
    if (!response || (response->status != 403 && response->status != 429))
        co_return HttpStep::next();
    QString message;
    HttpRequest request = error.request();
    if (response->headers.value(remainingHeader) == QStringLiteral("0")) {
        const auto seconds = parseResetSeconds(response->headers.value(resetHeader));
        const QDateTime resetsAt =
            seconds ? QDateTime::fromSecsSinceEpoch(*seconds, Qt::LocalTime) : clock::now().addSecs(3600);
        message = QStringLiteral("Rate limit exceeded. Resets at ") + formatInstant(resetsAt);
        request.extra.insert(QString::fromLatin1(rateLimitResetNote), resetsAt);
    } else if (const auto retryAfter = response->headers.value(retryAfterHeader);
               retryAfter || response->status == 429) {
        // A secondary limit (too many requests at once, or too fast): "retry-after" says how many
        // seconds to wait; without it GitHub asks for a minute. A 403 without either header is a
        // refusal of another kind and passes on unchanged.
        std::optional<qint64> seconds = parseInteger(retryAfter);
        if (!seconds || *seconds < 0 || *seconds > maxRetryAfterSeconds)
            seconds = defaultRetryAfterSeconds;
        const QDateTime retryAt = clock::now().addSecs(*seconds);
        message = QStringLiteral("Secondary rate limit exceeded. Try again at ") + formatInstant(retryAt);
        request.extra.insert(QString::fromLatin1(retryAtNote), retryAt);
    } else {
        co_return HttpStep::next();
    }
    // Ends the chain: the caller gets this error, and the logging step never sees it. The instant
    // goes along as a note too, for the screens' plain words.
    co_return HttpStep::reject(HttpError(HttpError::Kind::BadResponse, std::move(request), response, message));
}

// ---- LoggingInterceptor

namespace {

void logLine(const QString& text)
{
    log::console(QStringLiteral("[GitHub API] ") + text);
}

// Without any user name or password the address may hold.
QString shownAddress(const QString& address)
{
    return QUrl(address).toString(QUrl::RemoveUserInfo);
}

void writeHeaders(const HttpHeaders& headers)
{
    logLine(QStringLiteral("Headers:"));
    for (const auto& [name, value] : headers.entries()) {
        const bool secret = name.compare(authorizationHeader, Qt::CaseInsensitive) == 0;
        logLine(QStringLiteral("  ") + name + QStringLiteral(": ")
                + (secret ? QString::fromLatin1(LoggingInterceptor::mask) : value));
    }
}

QString jsonText(const nlohmann::ordered_json& json)
{
    return QString::fromStdString(json.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

QString responseTypeName(ResponseType type)
{
    return type == ResponseType::Json ? QStringLiteral("json") : QStringLiteral("bytes");
}

void writeResponse(const HttpResponse& response)
{
    logLine(QStringLiteral("Response: ") + QString::number(response.status) + QLatin1Char(' ')
            + shownAddress(response.url));
    writeHeaders(response.headers);
    // The body as it came: decoding it again would cost as much as the parse did, and the text
    // GitHub sent is what a reader of the log wants to see. In UTF-8 it is written as it came.
    if (const std::optional<QByteArrayView> utf8 = response.utf8Text())
        log::console(QStringLiteral("[GitHub API] Body: "), *utf8);
    else
        logLine(QStringLiteral("Body: ") + response.text());
}

}  // namespace

QCoro::Task<HttpStep> LoggingInterceptor::onRequest(HttpRequest& request)
{
    logLine(QStringLiteral("Request: ") + request.method + QLatin1Char(' ') + shownAddress(request.url()));
    logLine(QStringLiteral("Options: timeout %1 ms, redirects at most %2, response %3, %4")
                .arg(QString::number(request.timeout.count()), QString::number(request.maxRedirects),
                     responseTypeName(request.responseType),
                     request.statusMustSucceed ? QStringLiteral("only 2xx succeeds")
                                               : QStringLiteral("every status succeeds")));
    writeHeaders(request.headers);
    if (request.body)
        logLine(QStringLiteral("Body: ") + jsonText(*request.body));
    co_return HttpStep::next();
}

QCoro::Task<HttpStep> LoggingInterceptor::onResponse(HttpResponse& response)
{
    writeResponse(response);
    co_return HttpStep::next();
}

QCoro::Task<HttpStep> LoggingInterceptor::onError(HttpError& error)
{
    logLine(QStringLiteral("Error: ") + error.request().method + QLatin1Char(' ')
            + shownAddress(error.request().url()));
    logLine(error.text());
    if (error.response())
        writeResponse(*error.response());
    co_return HttpStep::next();
}

}  // namespace kestrune
