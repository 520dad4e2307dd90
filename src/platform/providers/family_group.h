#pragma once
// Families whose members go stale together, one id at a time (say, after that repository's sync).
// A family joins a group where it is declared, by naming the group after its body; whoever makes
// the values stale invalidates the id's member of every family in the group, naming none of them:
//
//   inline const FamilyGroup followsRepositorySync{"followsRepositorySync"};
//   const Family<FutureProvider<int>> busFunctionProvider{"busFunctionProvider", body,
//                                                          followsRepositorySync};
//   ref.invalidate(followsRepositorySync, repositoryId);

#include <vector>

namespace kestrune {

class ProviderContainer;
template <typename P>
class Family;

class FamilyGroup {
public:
    // Constant-initialised, so it is ready before any family's declaration joins it.
    explicit constexpr FamilyGroup(const char* name) : name_(name) {}
    FamilyGroup(const FamilyGroup&) = delete;
    FamilyGroup& operator=(const FamilyGroup&) = delete;

    const char* name() const { return name_; }

private:
    template <typename P>
    friend class Family;
    friend class ProviderContainer;

    // Families live at namespace scope for the whole program, so they never leave.
    void join(const void* family) const { families_.push_back(family); }

    const char* name_;
    // In the order their declarations ran.
    mutable std::vector<const void*> families_;
};

}  // namespace kestrune
