#include "features/scoring/data/score_evidence_json.h"

#include "platform/json/json_decode.h"

#include <nlohmann/json.hpp>

#include <exception>

namespace kestrune::ScoreEvidenceJson {

namespace {

using Json = nlohmann::ordered_json;

bool isText(const Json& object, const char* key)
{
    const auto it = object.find(key);
    return it != object.end() && it->is_string();
}

// Only a complete, well-typed item is read; ScoreEvidence::fromJson alone would let "detail" be missing.
bool wellFormed(const Json& element)
{
    if (!element.is_object() || !isText(element, "label") || !isText(element, "value") || !isText(element, "impact"))
        return false;
    const auto detail = element.find("detail");
    return detail != element.end() && (detail->is_string() || detail->is_null());
}

}  // namespace

QString encode(const QList<ScoreEvidence>& evidence)
{
    Json array = Json::array();
    for (const ScoreEvidence& item : evidence)
        array.push_back(item.toJson());
    // Texts are UTF-8 from QString; replace rather than throw should one ever not be.
    return QString::fromStdString(array.dump(-1, ' ', false, Json::error_handler_t::replace));
}

QList<ScoreEvidence> decode(const std::optional<QString>& stored)
{
    if (!stored)
        return {};
    const std::optional<Json> decoded = json::decodeText(*stored);
    if (!decoded || !decoded->is_array())
        return {};
    const Json& parsed = *decoded;
    QList<ScoreEvidence> items;
    items.reserve(static_cast<qsizetype>(parsed.size()));
    for (const Json& element : parsed) {
        if (!wellFormed(element))
            return {};
        try {
            items.append(ScoreEvidence::fromJson(element));
        } catch (const std::exception&) {
            // An impact that names no EvidenceImpact value.
            return {};
        }
    }
    return items;
}

}  // namespace kestrune::ScoreEvidenceJson
