/*
 * Turns a caught exception into one sentence for the user and, where useful, the error's own text
 * as details. describeFailure rethrows the error to learn its type, then passes an HttpError to
 * httpSentence and a ProductboardApiException to productboardSentence; other errors are tried as
 * keychain problems. Both builders fall back on statusSentence for a status they have no special
 * words for. The service name and the rate-limit times are read from notes on the request, so
 * those must be set before the error arrives here.
 */
#include "core/network/failure_text.h"

#include "core/auth/keychain_problem.h"
#include "core/network/productboard_api_exception.h"
#include "platform/async/task.h"
#include "platform/base/clock.h"
#include "platform/base/single_line.h"
#include "platform/http/http_error.h"

#include <QDateTime>
#include <QLocale>

namespace kestrune {

namespace {

// A server's own explanation is shown up to this length; the details line has the rest.
constexpr qsizetype maxReasonLength = 200;

// `sentence` must hold a "%1". Only fixed text goes through arg; the service name and the server's
// reason are joined on outside it, so a "%1" inside them is left alone.
QString withCode(const QString& sentence, int status)
{
    return sentence.arg(status);
}

// "21:22" today, "Dec 18, 21:22" on another day, in local time.
QString timeText(const QDateTime& instant)
{
    const QDateTime local = instant.toLocalTime();
    const QLocale english = QLocale::c();
    // Both dates are compared in local time, because an instant late in the UTC evening may
    // already belong to the next local day.
    if (local.date() == clock::now().toLocalTime().date())
        return english.toString(local, QStringLiteral("HH:mm"));
    return english.toString(local, QStringLiteral("MMM d, HH:mm"));
}

// "30 seconds", "1 second", "1500 ms".
QString durationText(std::chrono::milliseconds span)
{
    const qint64 ms = span.count();
    // Only whole seconds are shown as seconds, so nothing is rounded: 30000 gives "30 seconds",
    // while 1500 and 0 stay "1500 ms" and "0 ms".
    if (ms >= 1000 && ms % 1000 == 0) {
        const qint64 seconds = ms / 1000;
        return QString::number(seconds) + (seconds == 1 ? QStringLiteral(" second") : QStringLiteral(" seconds"));
    }
    return QString::number(ms) + QStringLiteral(" ms");
}

// What GitHub says about a refused request: the first error's "message", else the answer's own.
QString serverReason(const std::optional<HttpResponse>& response)
{
    if (!response || !response->data.is_object())
        return {};
    // A missing member and one that is not a string both give an empty text, so the caller needs
    // one test for either case.
    const auto textAt = [](const nlohmann::ordered_json& object, const char* key) -> QString {
        const auto it = object.find(key);
        return it != object.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
    };
    QString reason;
    const auto errors = response->data.find("errors");
    // The empty check must come before front(), which is undefined on an empty array.
    if (errors != response->data.end() && errors->is_array() && !errors->empty() && errors->front().is_object())
        reason = textAt(errors->front(), "message");
    // A blank first message counts as none, so the top-level one still gets its chance.
    if (reason.trimmed().isEmpty())
        reason = textAt(response->data, "message");
    reason = singleLine(reason).trimmed();
    if (reason.size() > maxReasonLength) {
        // Cutting between the two halves of a surrogate pair would leave a broken character. If
        // the unit at index 199 is a high half, the cut moves to 199 and the whole pair is
        // dropped.
        qsizetype cut = maxReasonLength;
        if (reason.at(cut - 1).isHighSurrogate())
            --cut;
        reason = reason.left(cut) + QStringLiteral("…");
    }
    return reason;
}

// The codes with their own advice are tested before the general 4xx range, which would otherwise
// swallow them. `reason` is used only in that range: 422 with "Validation Failed" gives "GitHub
// refused the request (422): Validation Failed", and without a reason the sentence ends in a full
// stop.
QString statusSentence(const QString& service, int status, const QString& reason)
{
    if (status == 401)
        return service
               + withCode(QStringLiteral(" did not accept the token (%1). Check the token, then sign in again."),
                          status);
    if (status == 403)
        return service
               + withCode(QStringLiteral(" refused access (%1). The token may lack a permission this needs."), status);
    if (status == 404)
        return service
               + withCode(QStringLiteral(" could not find what was asked for (%1). It may have been moved or removed, "
                                         "or the token has no access to it."),
                          status);
    if (status == 429)
        return service
               + withCode(QStringLiteral(" is receiving too many requests (%1). Wait a minute, then retry."), status);
    if (status >= 500 && status <= 599)
        return service + withCode(QStringLiteral(" had a server error (%1). Try again later."), status);
    if (status >= 400 && status <= 499) {
        const QString refused = service + withCode(QStringLiteral(" refused the request (%1)"), status);
        return reason.isEmpty() ? refused + QLatin1Char('.') : refused + QStringLiteral(": ") + reason;
    }
    // Reached by statuses outside 400 to 599, including the 0 that httpSentence passes when there
    // is no response.
    return service + withCode(QStringLiteral(" gave an unexpected answer (%1)."), status);
}

QString httpSentence(const HttpError& error)
{
    const QVariantMap& notes = error.request().extra;
    const QString service = notes.value(QString::fromLatin1(failureServiceNote), QStringLiteral("GitHub")).toString();
    using Kind = HttpError::Kind;
    switch (error.kind()) {
    case Kind::BadResponse: {
        // The notes are looked at before the status, since a known time says more than the general
        // 403 or 429 sentence. When both notes are set, the reset time wins over the retry time.
        const QVariant resetsAt = notes.value(QString::fromLatin1(rateLimitResetNote));
        if (resetsAt.canConvert<QDateTime>() && resetsAt.toDateTime().isValid())
            return service + QStringLiteral("'s rate limit is used up until ") + timeText(resetsAt.toDateTime())
                   + QLatin1Char('.');
        const QVariant retryAt = notes.value(QString::fromLatin1(retryAtNote));
        if (retryAt.canConvert<QDateTime>() && retryAt.toDateTime().isValid())
            return service + QStringLiteral(" is getting requests too fast. Try again after ")
                   + timeText(retryAt.toDateTime()) + QLatin1Char('.');
        const int status = error.response() ? error.response()->status : 0;
        return statusSentence(service, status, serverReason(error.response()));
    }
    case Kind::Connection: return service + QStringLiteral(" could not be reached. Check the connection, then retry.");
    case Kind::Timeout:
        // A timeout of zero gives no span worth naming, so the sentence without a duration is
        // used.
        if (error.request().timeout.count() > 0)
            return service + QStringLiteral(" did not answer within ") + durationText(error.request().timeout)
                   + QLatin1Char('.');
        return service + QStringLiteral(" did not answer in time. Try again later.");
    case Kind::BadCertificate:
        return QStringLiteral("The secure connection to ") + service
               + QStringLiteral(" failed its certificate check. Check the computer's date and any proxy, then retry.");
    case Kind::RedirectLimit: return service + QStringLiteral(" sent the request on too many times. Try again later.");
    case Kind::UnsafeRedirect:
        return service + QStringLiteral(" sent the request on to an address that is not safe, so it was stopped.");
    case Kind::Cancel: return QStringLiteral("The request to ") + service + QStringLiteral(" was cancelled.");
    case Kind::Decode: return service + QStringLiteral(" sent an answer that could not be read. Try again later.");
    case Kind::BadRequest: return QStringLiteral("The request to ") + service + QStringLiteral(" could not be sent.");
    }
    // Reached only by a kind the switch does not list; the empty text makes describeFailure show
    // the error's own.
    return {};
}

// What the refused Productboard request was about, as the sentence names it.
QString productboardSubject(ProductboardApiException::Request request)
{
    using Request = ProductboardApiException::Request;
    switch (request) {
    case Request::fetchFeatures: return QStringLiteral("the features");
    case Request::fetchStatuses: return QStringLiteral("the feature statuses");
    // The subject is used only for a 404, which for this request is put down to the parent.
    case Request::createSubFeature: return QStringLiteral("the parent feature");
    case Request::fetchFeature:
    case Request::updateFeature: return QStringLiteral("that feature");
    case Request::other: break;
    }
    return QStringLiteral("what was asked for");
}

QString productboardSentence(const ProductboardApiException& error)
{
    // Without a status there is no code to explain, so the exception's own message is the
    // sentence.
    if (!error.status())
        return error.message();
    const int status = *error.status();
    const QString service = QStringLiteral("Productboard");
    if (status == 401)
        return withCode(QStringLiteral("Productboard did not accept the API token (%1). Check it in Settings."),
                        status);
    if (status == 403)
        return withCode(QStringLiteral("Productboard refused access (%1). Check the API token's rights in Settings."),
                        status);
    if (status == 404)
        return QStringLiteral("Productboard could not find ") + productboardSubject(error.request())
               + withCode(QStringLiteral(" (%1)."), status);
    // The empty reason means a 422 reads "Productboard refused the request (422)." with nothing
    // from the server added.
    return statusSentence(service, status, QString());
}

}  // namespace

FailureText describeFailure(const std::exception_ptr& error)
{
    const QString text = async::describe(error);
    QString summary;
    try {
        // Rethrowing a null pointer is undefined. With no error nothing is thrown, the summary
        // stays empty and `text` is returned alone.
        if (error)
            std::rethrow_exception(error);
    } catch (const HttpError& e) {
        summary = httpSentence(e);
    } catch (const ProductboardApiException& e) {
        summary = productboardSentence(e);
    } catch (...) {
        // A keychain failure's own text names the entry it read (a workspace's token key), which is
        // the application's business, not the user's: the log keeps it, the screens say the sentence.
        summary = keychainProblemText(error);
        if (!summary.isEmpty())
            return {summary, QString()};
    }
    // Details that repeat the summary would show the same words twice, so they are left empty.
    if (summary.isEmpty() || summary == text)
        return {text, QString()};
    return {summary, text};
}

QString failureSummary(const std::exception_ptr& error)
{
    return describeFailure(error).summary;
}

}  // namespace kestrune
