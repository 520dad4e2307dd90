#pragma once
// The HttpError a request is expected to fail with.

#include "platform/http/http_client.h"
#include "support/failure_of.h"

namespace kestrune::test {

// The HttpError a call fails with; fails the test when the call succeeds or fails otherwise.
inline HttpError failureOf(QCoro::Task<HttpResponse> call)
{
    return failureOf<HttpError>(std::move(call));
}

}  // namespace kestrune::test
