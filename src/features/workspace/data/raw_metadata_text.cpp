#include "features/workspace/data/raw_metadata_text.h"

#include "platform/records/json_value.h"

namespace kestrune {

QString RawMetadataText(const nlohmann::ordered_json& metadata)
{
    // The records' text form of JSON values is exactly this form.
    return records::jsonText(metadata);
}

}  // namespace kestrune
