#pragma once
// The in-memory store whose calls can be held back (MemorySecureStore::hold), seen through
// `memory()` as the sign-in and pipeline tests use it.

#include "platform/storage/memory_secure_store.h"

namespace kestrune::test {

class HeldSecureStore final : public MemorySecureStore {
public:
    MemorySecureStore& memory() { return *this; }
};

}  // namespace kestrune::test
