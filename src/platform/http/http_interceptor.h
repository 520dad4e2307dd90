#pragma once
// A step of the client's interceptor chain. Every request, answer and error passes through the
// steps in the order they were added to the client, in all three phases alike. A step changes
// the value it is given in place and passes it on with HttpStep::next(), or ends the chain:
// resolve() hands the caller a response, reject() hands the caller an error. Whatever ends a
// phase goes straight to the caller; no later step of any phase sees it.

#include "platform/http/http_error.h"
#include "platform/http/http_request.h"
#include "platform/http/http_response.h"

#include <QCoroTask>

#include <optional>

namespace kestrune {

class HttpStep {
public:
    enum class Action { Next, Resolve, Reject };

    HttpStep() = default;  // next
    static HttpStep next() { return {}; }
    static HttpStep resolve(HttpResponse response);
    static HttpStep reject(HttpError error);

    Action action() const { return action_; }
    // Valid for Resolve and Reject respectively.
    HttpResponse takeResponse() { return std::move(*response_); }
    HttpError takeError() { return std::move(*error_); }

private:
    Action action_ = Action::Next;
    std::optional<HttpResponse> response_;
    std::optional<HttpError> error_;
};

// Each phase defaults to passing its value on untouched; override the phases a step takes part in.
// A step that throws fails the request with that exception, and no further step runs.
class HttpInterceptor {
public:
    virtual ~HttpInterceptor() = default;

    // Before sending. May change the request; resolve() answers without sending anything.
    virtual QCoro::Task<HttpStep> onRequest(HttpRequest& request);
    // A successful answer. reject() turns it into an error for the caller.
    virtual QCoro::Task<HttpStep> onResponse(HttpResponse& response);
    // A failure (an error status included). Assigning to `error` replaces it for the later
    // steps; resolve() turns the failure into a successful answer.
    virtual QCoro::Task<HttpStep> onError(HttpError& error);
};

}  // namespace kestrune
