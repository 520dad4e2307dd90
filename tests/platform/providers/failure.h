#pragma once
// A stored failure with a message, as a provider body or a notifier would raise it.

#include <exception>
#include <stdexcept>

namespace kestrune::test {

inline std::exception_ptr failure(const char* message)
{
    return std::make_exception_ptr(std::runtime_error(message));
}

}  // namespace kestrune::test
