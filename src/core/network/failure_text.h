#pragma once
// What the screens say about a failure: what happened and what to do, in plain words, for the
// failures of GitHub, Productboard and the keychain; the error's own text goes to the log and, where
// a screen has room, into a details line that can be copied. Every screen that shows such a
// failure takes its words from here.

#include <QString>

#include <exception>

namespace kestrune {

struct FailureText {
    // "GitHub had a server error (500). Try again later."; for a failure without plain words of
    // its own (one the application raised, a database failure) the error's own text.
    QString summary;
    // The error's own text form ("HttpError [bad response]: GET ... failed with status 500");
    // empty when the summary already is that text, and for the keychain, whose text names its entries.
    QString details;

    bool operator==(const FailureText&) const = default;
};

FailureText describeFailure(const std::exception_ptr& error);

// describeFailure(error).summary.
QString failureSummary(const std::exception_ptr& error);

// Keys of the notes (HttpRequest::extra) that the failures read.
// Which service a client's requests go to ("GitHub", "Productboard"); GitHub when it is missing.
inline constexpr const char* failureServiceNote = "service";
// When an exhausted rate limit resets (a QDateTime), left by the rate-limit step.
inline constexpr const char* rateLimitResetNote = "rateLimitResetsAt";
// When a secondary rate limit lets requests through again (a QDateTime).
inline constexpr const char* retryAtNote = "retryAt";

}  // namespace kestrune
