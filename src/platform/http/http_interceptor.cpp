/*
 * Builds the steps that end a chain and supplies the default phase handlers, which await nothing
 * and let the value through.
 */
#include "platform/http/http_interceptor.h"

namespace kestrune {

HttpStep HttpStep::resolve(HttpResponse response)
{
    HttpStep step;
    // Action and payload are set together, because takeResponse() dereferences the optional
    // without checking it.
    step.action_ = Action::Resolve;
    step.response_ = std::move(response);
    return step;
}

HttpStep HttpStep::reject(HttpError error)
{
    HttpStep step;
    step.action_ = Action::Reject;
    step.error_ = std::move(error);
    return step;
}

QCoro::Task<HttpStep> HttpInterceptor::onRequest(HttpRequest& /*request*/)
{
    co_return HttpStep::next();
}

QCoro::Task<HttpStep> HttpInterceptor::onResponse(HttpResponse& /*response*/)
{
    co_return HttpStep::next();
}

QCoro::Task<HttpStep> HttpInterceptor::onError(HttpError& /*error*/)
{
    co_return HttpStep::next();
}

}  // namespace kestrune
