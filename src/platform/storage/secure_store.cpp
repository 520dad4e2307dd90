/*
 * Rethrows a captured exception to recover its type, giving nothing for a null pointer or any
 * other exception type.
 */
#include "platform/storage/secure_store.h"

namespace kestrune {

std::optional<SecureStoreError::Reason> secureStoreReason(const std::exception_ptr& error)
{
    if (!error)
        return std::nullopt;
    try {
        std::rethrow_exception(error);
    } catch (const SecureStoreError& e) {
        return e.reason();
    } catch (...) {
    }
    return std::nullopt;
}

}  // namespace kestrune
