// The plug-in agent: loading, removing and presetting plug-ins on track inserts.

#include "tools/plugin/PluginToolset.h"

#include "tools/common/ToolsetSupport.h"
#include "tools/configs/DomainToolsets.h"
#include "tools/configs/ToolSchema.h"
#include "tools/local/ToolFunctionShape.h"

#include "core/json/JsonCodec.h"

#include <utility>

namespace tandrel::tools {

namespace {

using agents::SessionMemory;
using agents::ToolResult;
using Facade = std::shared_ptr<DAWFacade>;
using Memory = std::optional<SessionMemory>;

// The schema's category names in the words the factory's category parser reads; a value that
// is not one of them travels as it came, for the factory to refuse.
Json categoryOf(const Json& arguments)
{
    // When the arguments are not an object, or "plugin" is missing or not an object, the result is
    // a null category instead of an exception, so loadPlugin still builds and sends its operation
    // with that null in place.
    const Json* plugin = arguments.is_object() ? json::find(arguments, "plugin") : nullptr;
    const Json* category = plugin && plugin->is_object() ? json::find(*plugin, "category") : nullptr;
    if (!category)
        return nullptr;
    // Only these two schema values are renamed; every other value, such as "reverb" or "channel"
    // text already in the parser's words, is returned unchanged below, so a new two-word category
    // needs its own branch here.
    if (*category == "expanderGate")
        return "expander/gate";
    if (*category == "channelStrip")
        return "channel strip";
    return *category;
}

// The translated category is written into the plugin/add operation before runStandardTool receives
// it together with the untouched arguments. The original camelCase category therefore still
// travels inside the arguments, while the operation carries the parser's spelling.
QCoro::Task<ToolResult> loadPlugin(Json arguments, Memory, Facade facade)
{
    auto operation = operationOf("plugin", "add");
    operation["category"] = categoryOf(arguments);
    return runStandardTool("loadPlugin", std::move(operation), std::move(arguments), std::move(facade));
}

// No keys are translated for removal: the operation is the bare plugin/remove pair, and the
// arguments go to runStandardTool exactly as the model sent them.
QCoro::Task<ToolResult> removePlugin(Json arguments, Memory, Facade facade)
{
    return runStandardTool("removePlugin", operationOf("plugin", "remove"), std::move(arguments), std::move(facade));
}

// Copies the preset name into "updateType"; when it is absent the key is still set, to null.
// Example: {"presetName":"Warm Hall"} gives updateType "Warm Hall" on a plugin/update operation.
Json presetOperation(const Json& arguments)
{
    auto operation = operationOf("plugin", "update");
    const Json* preset = arguments.is_object() ? json::find(arguments, "presetName") : nullptr;
    operation["updateType"] = preset ? *preset : Json(nullptr);
    return operation;
}

QCoro::Task<ToolResult> setPluginPreset(Json arguments, Memory, Facade facade)
{
    auto operation = presetOperation(arguments);
    return runStandardTool("setPluginPreset", std::move(operation), std::move(arguments), std::move(facade));
}

// Renames the arguments for the track operation: "trackName" becomes "name" and "trackType"
// becomes "type", each null when absent. "insertGroup" from the schema is not copied into this
// map.
Json freeSlotOperation(const Json& arguments)
{
    auto operation = operationOf("track", "findFirstFreeInsertSlot");
    const Json* name = arguments.is_object() ? json::find(arguments, "trackName") : nullptr;
    const Json* type = arguments.is_object() ? json::find(arguments, "trackType") : nullptr;
    operation["name"] = name ? *name : Json(nullptr);
    operation["type"] = type ? *type : Json(nullptr);
    return operation;
}

// The renamed operation and the original arguments both go to runStandardTool, so the original
// keys travel alongside the renamed ones.
QCoro::Task<ToolResult> findFirstFreeInsertSlot(Json arguments, Memory, Facade facade)
{
    auto operation = freeSlotOperation(arguments);
    return runStandardTool("findFirstFreeInsertSlot", std::move(operation), std::move(arguments), std::move(facade));
}

// Builds the JSON schemas the model sees. The "plugin" parameter is a nested object whose own
// properties are "name" and "category".
std::vector<agents::AgentTool> pluginTools()
{
    const auto text = [](const std::string& description) { return stringProperty(description); };
    Json pluginObject = typedProperty("object", "The plugin to load");
    pluginObject["properties"] = Json::object();
    pluginObject["properties"]["name"] = text("Name of the plugin");
    pluginObject["properties"]["category"]
        = describedEnumProperty("Category of the plugin",
                                {"reverb", "delay", "eq", "compressor", "deesser", "expanderGate", "pitch",
                                 "channelStrip", "instrument", "distortion", "click", "sampler"});
    // Inside the plugin object only the category is required, so a call may name a category
    // without naming a plugin.
    pluginObject["required"] = {"category"};
    // The four tools appear in the same order as pluginToolFunctions, followed by the fallback
    // tool. removePlugin calls its track type "type", while the other tools call it "trackType";
    // changing a key here changes what the model sends to the matching function.
    return {
        functionTool("loadPlugin", "Load a specific plugin on a track insert",
                     {{"trackName", text("The name of the track to load the plugin on")},
                      {"trackType", trackTypeProperty()},
                      {"position", describedEnumProperty("The insert position (A-J) where to load the plugin",
                                                         {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J"})},
                      {"plugin", pluginObject},
                      {rationaleName, rationaleProperty()}},
                     {"trackName", "trackType", "position", "plugin"}),
        functionTool("removePlugin", "Remove a plugin from a track",
                     {{"trackName", text("The name of the track to remove the plugin from")},
                      {"type", trackTypeProperty()},
                      {"position", text("The position of the plugin to remove")},
                      {"name", text("The name of the plugin to remove")},
                      {rationaleName, rationaleProperty()}},
                     {"trackName", "type", "position", "name"}),
        functionTool("setPluginPreset", "Set a preset for a specific plugin",
                     {{"presetName", text("The name of the preset to apply")},
                      {"name", text("The name of the plugin to apply the preset to")},
                      {"trackName", text("The name of the track containing the plugin")},
                      {"trackType", trackTypeProperty()},
                      {"position", text("The position of the plugin")},
                      {rationaleName, rationaleProperty()}},
                     {"presetName", "name", "trackName", "trackType", "position"}),
        functionTool("findFirstFreeInsertSlot", "Find the first free insert slot on a track",
                     {{"trackName", text("The name of the track to search for free insert slots")},
                      {"trackType", trackTypeProperty()},
                      {"insertGroup", text("Optional insert group to search within")},
                      {rationaleName, rationaleProperty()}},
                     {"trackName", "trackType"}),
        handleFallbackTool(),
    };
}

// The tool list in this text is written by hand rather than built from pluginToolFunctions, as
// routingInstructions is, so a renamed or added tool must also be changed here.
std::string pluginInstructions()
{
    // Every line is indented by two blanks, and the text ends in an indented empty line.
    return "  You are a ProTools plugin management agent.\n"
           "  You handle low-level plugin operations on tracks.\n"
           "  \n"
           "  You know how to:\n"
           "  - loadPlugin (add a specific plugin to a track insert)\n"
           "  - removePlugin (remove a plugin from a track)\n"
           "  - setPluginPreset (change settings of an existing plugin)\n"
           "  - findFirstFreeInsertSlot (find available insert positions)\n"
           "  \n"
           "  Use these tools when users need specific plugin control like:\n"
           "  - \"add a compressor to the vocal track\"\n"
           "  - \"remove the EQ from guitar\"\n"
           "  - \"use the vintage reverb preset\"\n"
           "  \n"
           "  You will always answer with function call results.\n"
           "  ";
}

} // namespace

// The function-local static is built once, on the first call, and the returned reference stays
// valid for the whole program. Each entry pairs the name the model calls with the coroutine that
// runs it.
const std::vector<LocalToolFunction>& pluginToolFunctions()
{
    static const std::vector<LocalToolFunction> functions{
        {"loadPlugin", loadPlugin},
        {"removePlugin", removePlugin},
        {"setPluginPreset", setPluginPreset},
        {"findFirstFreeInsertSlot", findFirstFreeInsertSlot},
    };
    return functions;
}

// The executor factory is a lambda, so every call to it wraps all four functions again around the
// facade it is given.
DomainToolset pluginAgentToolset()
{
    return DomainToolset{pluginInstructions(), pluginTools(),
                         [](std::shared_ptr<DAWFacade> facade) { return wrapAll(pluginToolFunctions(), facade); }};
}

} // namespace tandrel::tools
