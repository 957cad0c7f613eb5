// The server-command road's reading of a backend reply: the decoded operations become the
// context the commands are taken from, and the model's nested maps and lists are flattened.
// Whatever the reply holds, reading ends in a value or a refusal, never a crash.

#include "FuzzSupport.h"

#include "agents/servercommand/ContextParser.h"
#include "api/http/HttpClient.h"
#include "api/models/ServerCommandModels.h"

using namespace tandrel;
using fuzz::refusalsAllowed;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto text = fuzz::textOf(data, size);
    // The client scans the nesting before it parses; a refused reply never gets this far.
    if (!refusalsAllowed([&] { json::checkBounds(text, {}, "POST /fuzz"); }))
        return 0;
    Json json;
    if (!fuzz::parseJson(text, json))
        return 0;

    // The operations and arguments arrive as any JSON: flattening and pairing take it all.
    refusalsAllowed([&] { (void)agents::ContextParser::flattenJson(json); });
    refusalsAllowed([&] { (void)agents::ContextParser::_ensureMapFromSerialized(json); });
    refusalsAllowed([&] { (void)agents::ContextParser::_extractStructuredMap(json); });

    auto reply = api::tryReadObjectForm<api::YOXResponse>(json);
    if (!reply)
        return 0;
    const api::YOXResponse response = std::move(reply).take();
    refusalsAllowed([&] {
        auto parser = agents::ContextParser::fromYOXResponse(response);
        std::vector<std::string> types;
        if (!refusalsAllowed([&] { types = parser.getOperationsList(); }))
            return;
        for (const auto& type : types)
            refusalsAllowed([&] { (void)parser.extractOperationData(type); });
    });
    return 0;
}
