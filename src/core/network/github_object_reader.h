#pragma once
// Typed reading of the members of GitHub's JSON objects, for turning its answers into rows and
// records. GitHub writes null for "none", so a null member reads like a missing one. A member of
// another type, or a value that is not an object where one is required, raises a TypeError that
// names the key, the type expected and the kind found, in the reader's own wording of kinds.

#include <QString>
#include <nlohmann/json.hpp>

#include <optional>

namespace kestrune {

class GitHubObjectReader {
public:
    using Json = nlohmann::ordered_json;
    // How an error names the kind of value found ("a text", "string", ...).
    using KindName = QString (*)(const Json&);

    explicit GitHubObjectReader(KindName kindName) : kindName_(kindName) {}

    // `value` itself; `what` names it in the error ("a commit", "\"commit\"").
    const Json& requireObject(const Json& value, const char* what) const;
    // The member under `key`, or nullptr when it is missing or null.
    static const Json* present(const Json& object, const char* key);
    std::optional<QString> optionalText(const Json& object, const char* key) const;
    // A nested object, or nullptr when it is missing or null.
    const Json* optionalObject(const Json& object, const char* key) const;
    // A whole number that fits 64 signed bits.
    std::optional<qint64> optionalInteger(const Json& object, const char* key) const;

private:
    [[noreturn]] void wrongType(const char* key, const char* expected, const Json& found) const;

    KindName kindName_;
};

}  // namespace kestrune
