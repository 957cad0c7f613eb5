#include "ScriptArguments.h"

#include "core/json/RealText.h"

namespace tandrel {

std::string scriptBool(bool value)
{
    return value ? "true" : "false";
}

std::string scriptRealNumber(double value)
{
    // Plain notation: osascript parses it whatever the user's locale, which is why no stream
    // formatting is used here.
    return json::realText(value, {.nan = "nan", .infinity = "inf", .negativeInfinity = "-inf"});
}

} // namespace tandrel
