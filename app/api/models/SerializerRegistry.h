#pragma once

#include "api/models/ModelError.h"

#include <string>
#include <string_view>
#include <vector>

namespace tandrel::api {

// One model's or enum's serializer, reached by wire name where the type is not known statically.
// Each function reads the object form and answers with the requested form of the value read.
struct ModelSerializerEntry {
    std::string_view wireName;
    bool isEnum = false;
    Result<Json> (*objectForm)(const Json& objectForm) = nullptr;
    Result<Json> (*listForm)(const Json& objectForm) = nullptr;
    Result<std::string> (*textForm)(const Json& objectForm) = nullptr;
};

// The serializers of every backend model and enum, in registration order; built on first use.
const std::vector<ModelSerializerEntry>& modelSerializers();

// The serializer of this wire name, or nullptr.
const ModelSerializerEntry* findModelSerializer(std::string_view wireName);

} // namespace tandrel::api
