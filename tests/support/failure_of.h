#pragma once
// The exception a call is expected to fail with.

#include "platform/async/task.h"

#include <gtest/gtest.h>

#include <exception>
#include <stdexcept>

namespace kestrune::test {

// The exception of type E a call fails with; fails the test when it succeeds or fails otherwise.
template <typename E, typename T>
E failureOf(QCoro::Task<T> call)
{
    try {
        async::waitFor(std::move(call));
    } catch (const E& e) {
        return e;
    } catch (const std::exception& e) {
        ADD_FAILURE() << "failed with another error: " << e.what();
        throw;
    }
    ADD_FAILURE() << "the call succeeded";
    throw std::logic_error("expected a failure");
}

}  // namespace kestrune::test
