#pragma once
// The one decoder of JSON texts from outside (answers, stored text columns). The answers a sync
// reads run to hundreds of kilobytes each, so they are read with a vectorised parser and built into
// the same document the general-purpose parser would give. Nesting is bounded here, before anything
// recursive (copying, comparing, writing text) ever touches a document.

#include <QByteArrayView>
#include <QString>
#include <nlohmann/json.hpp>

#include <initializer_list>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kestrune::json {

// Arrays and objects nested deeper than this are refused. GitHub's and Productboard's answers nest
// a dozen levels at most; a few hundred levels keep every recursive walk far from the stack's end.
inline constexpr int maxDepth = 256;

// The decoder's format error: the text is not one JSON document, or it nests too deeply.
class FormatError : public std::runtime_error {
public:
    explicit FormatError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// Which members of a document's objects are decoded. By default all of them; otherwise, of every
// object met (each object of a list alike), only the named members, each with a selection of its
// own for what it holds. Values that are not objects are kept whole. A reader that needs a few
// members of each entry of a list of hundreds of kilobytes is then spared building the rest.
class Selection {
public:
    struct Member;

    // Every member, at every depth.
    Selection() = default;
    // Only these members of each object.
    Selection(std::initializer_list<Member> members);

    bool keepsAll() const { return !members_; }
    // What is kept of member `key`, or null when the member is left out.
    const Selection* member(std::string_view key) const;
    // How many members are named; 0 when all are kept.
    size_t size() const { return members_ ? members_->size() : 0; }

private:
    std::shared_ptr<const std::vector<Member>> members_;
};

struct Selection::Member {
    std::string key;
    Selection keep{};
};

// `document` with only the members `keep` names.
void select(nlohmann::ordered_json& document, const Selection& keep);

// The document `bytes` hold, or nothing when they are refused. The result is the one
// nlohmann::ordered_json::parse gives for the same bytes: keys in the order written, a repeated
// key keeping its first place and its last value, integers unsigned unless negative. Refused
// beyond what that parser refuses: nesting deeper than maxDepth, and any NUL byte (the general
// parser stops reading at one, so "{}\0junk" would pass). "-0" as an integer reads as an unsigned
// 0 (equal to the signed 0 parse gives). When `whyNot` is given, a refusal says there why:
// "not valid JSON" or "nested deeper than 256 levels". With a selection, the result is the document
// with only the members it names, as select() would leave it; the levels of what it leaves out
// are not built and so not counted.
std::optional<nlohmann::ordered_json> decode(QByteArrayView bytes, QString* whyNot = nullptr,
                                             const Selection& keep = {});

// The same, for a text (read as UTF-8), such as a stored JSON column.
std::optional<nlohmann::ordered_json> decodeText(const QString& text, QString* whyNot = nullptr);

// The document, or a FormatError whose message is "Invalid JSON: " followed by the reason.
nlohmann::ordered_json decodeOrThrow(QByteArrayView bytes);

}  // namespace kestrune::json
