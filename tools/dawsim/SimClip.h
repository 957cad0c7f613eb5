#pragma once

#include <cstdint>
#include <string>

namespace tandrel::dawsim {

// One entry of the simulated clip list; positions are samples. A clip with no track lives in
// the clip list only (as an imported file does).
struct SimClip {
    std::string id;
    std::string fullName;
    std::string rootName;
    std::string trackId;
    std::int64_t start = 0;
    std::int64_t end = 0;
    std::int64_t sync = 0;
    std::string originalTimestamp; // a location text
    std::string userTimestamp;
    std::string clipType = "CType_Audio";
    std::string fileId;
    std::int64_t sourceStart = 0;
    std::int64_t sourceEnd = 0;
    std::int64_t transposeSemitones = 0;
    std::int64_t transposeCents = 0;
    std::string quantizedWith; // the last quantize settings applied, for tests to read

    bool operator==(const SimClip&) const = default;
};

} // namespace tandrel::dawsim
