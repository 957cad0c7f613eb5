// What our AppleScript files print, as the facade reads it back: a tempo is a finite number or a
// clear error, an insert slot one of the ten letters or nothing.

#include "FuzzSupport.h"

#include "protools/facade/ScriptOutput.h"

#include <cmath>

using namespace tandrel;
using fuzz::refusalsAllowed;
using fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto output = fuzz::textOf(data, size);
    double tempo = 0.0;
    if (refusalsAllowed([&] { tempo = parseTempo(output); }))
        require(std::isfinite(tempo), "a tempo that is not a finite number", output);
    if (const auto slot = parseInsertSlot(output))
        require(static_cast<int>(*slot) >= 0 && static_cast<int>(*slot) < 10, "an insert slot past J", output);
    return 0;
}
