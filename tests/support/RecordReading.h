#pragma once

#include "core/json/Json.h"

#include <functional>
#include <string>

namespace tandrel::test {

// What a record reader made of one JSON text: the record's text form and its JSON written back.
struct ReadOutcome {
    std::string text;
    Json written;
};

using Reader = std::function<ReadOutcome(const Json&)>;

// Reads JSON as R, for the tables of record cases.
template <class R>
Reader readerOf()
{
    return [](const Json& json) {
        const R record = R::fromJson(json);
        return ReadOutcome{record.toString(), record.toJson()};
    };
}

} // namespace tandrel::test
