#include "features/productboard/domain/productboard_feature.h"

#include <QStringList>

#include <initializer_list>

namespace kestrune {

namespace {

bool nameHoldsAny(const QString& name, std::initializer_list<QLatin1StringView> words)
{
    const QString lowered = name.toLower();
    for (QLatin1StringView word : words) {
        if (lowered.contains(word))
            return true;
    }
    return false;
}

// The member `key` of `object` as text; absent when missing or null, a TypeError for anything else.
std::optional<QString> optionalText(const nlohmann::ordered_json& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return std::nullopt;
    if (!it->is_string())
        records::throwWrongType(key, "text", *it);
    return QString::fromStdString(it->get_ref<const std::string&>());
}

// The object under `key`, or nullptr when the key is missing or null; a TypeError for a value of
// any other kind.
const nlohmann::ordered_json* optionalObject(const nlohmann::ordered_json& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return nullptr;
    if (!it->is_object())
        records::throwWrongType(key, "an object", *it);
    return &*it;
}

// Productboard writes timeframe dates as "YYYY-MM-DD", or "none" when there is no date; anything
// that is not an ISO-8601 date or date-time counts as no date.
std::optional<QDateTime> timeframeDate(const nlohmann::ordered_json& feature, const char* timeframeKey,
                                       const char* dateKey)
{
    const nlohmann::ordered_json* timeframe = optionalObject(feature, timeframeKey);
    if (!timeframe)
        return std::nullopt;
    const std::optional<QString> text = optionalText(*timeframe, dateKey);
    if (!text)
        return std::nullopt;
    QDateTime parsed = QDateTime::fromString(*text, Qt::ISODateWithMs);
    if (!parsed.isValid())
        return std::nullopt;
    return parsed;
}

}  // namespace

bool ProductboardStatus::isDone() const
{
    return nameHoldsAny(name_, {QLatin1StringView("done"), QLatin1StringView("released"), QLatin1StringView("shipped"),
                                QLatin1StringView("complete"), QLatin1StringView("completed")});
}

bool ProductboardStatus::isInProgress() const
{
    return nameHoldsAny(
        name_, {QLatin1StringView("in progress"), QLatin1StringView("in development"), QLatin1StringView("building")});
}

bool ProductboardStatus::isPlanned() const
{
    return nameHoldsAny(name_,
                        {QLatin1StringView("planned"), QLatin1StringView("candidate"), QLatin1StringView("committed")});
}

ProductboardFeature ProductboardFeature::copyWith(int depth, const std::optional<QString>& parentName) const
{
    return ProductboardFeature({
        .id = id_,
        .name = name_,
        .description = description_,
        .parentId = parentId_,
        .parentName = parentName ? parentName : parentName_,
        .productId = productId_,
        .status = status_,
        .startDate = startDate_,
        .endDate = endDate_,
        .depth = depth,
    });
}

std::optional<QString> ProductboardFeature::extractProductId(const nlohmann::ordered_json& json)
{
    const auto product = json.find("product");
    if (product != json.end() && product->is_object())
        return optionalText(*product, "id");
    const auto products = json.find("products");
    if (products == json.end() || products->is_null())
        return std::nullopt;
    if (!products->is_array())
        records::throwWrongType("products", "an array", *products);
    if (products->empty() || !products->front().is_object())
        return std::nullopt;
    return optionalText(products->front(), "id");
}

std::optional<QString> ProductboardFeature::_readParentId(const nlohmann::ordered_json& json, const char* key)
{
    const nlohmann::ordered_json* parent = optionalObject(json, key);
    if (!parent)
        return std::nullopt;
    // Productboard names a parent feature as {"feature": {"id": ...}}; a plain {"id": ...} is
    // read too. A component or product parent has neither, so its feature is a root here.
    if (const nlohmann::ordered_json* feature = optionalObject(*parent, "feature")) {
        if (std::optional<QString> id = optionalText(*feature, "id"))
            return id;
    }
    return optionalText(*parent, "id");
}

std::optional<QString> ProductboardFeature::_readProductId(const nlohmann::ordered_json& json, const char*)
{
    return extractProductId(json);
}

std::optional<QDateTime> ProductboardFeature::_readStartDate(const nlohmann::ordered_json& json, const char* key)
{
    return timeframeDate(json, key, "startDate");
}

std::optional<QDateTime> ProductboardFeature::_readEndDate(const nlohmann::ordered_json& json, const char* key)
{
    return timeframeDate(json, key, "endDate");
}

std::optional<QString> ProductboardFeature::_notInJson(const nlohmann::ordered_json&, const char*)
{
    return std::nullopt;
}

int ProductboardFeature::_depthNotInJson(const nlohmann::ordered_json&, const char*)
{
    return 0;
}

}  // namespace kestrune
