#pragma once

#include "core/json/Json.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tandrel {

// One executable or shared library mapped into the process: what a crash service needs to turn
// a frame's address into a function name under address-space randomisation.
struct LoadedImage {
    std::string codeFile;         // its path
    std::string codeId;           // the ELF build id in hex; empty when it has none
    std::uint64_t imageAddr = 0;  // where its first loadable segment starts in memory
    std::uint64_t imageSize = 0;  // from there to the end of its last loadable segment
    std::uint64_t imageVmAddr = 0; // that segment's address as the file declares it

    bool operator==(const LoadedImage&) const = default;
};

// The longest build id an image line carries.
constexpr std::size_t kMaxBuildIdBytes = 64;

// The loader's list is read where the platform file can (LoadedImagesElf.cpp on Linux); elsewhere
// (LoadedImagesNone.cpp) there are no images and events carry frames by address only.

// Remembers the program's own path for the signal path (the loader names it ""). Call before a
// crash can happen.
void prepareLoadedImages();

// The images of this process, the program first.
std::vector<LoadedImage> loadedImages();

// Writes one "image <addr> <size> <vmaddr> <build id or -> <path>" line per image to `fd`. Reads
// only the loader's list and the mapped headers, and uses no heap: for the signal path.
void writeLoadedImages(int fd) noexcept;

// One such line after its key; nothing when it is not one.
std::optional<LoadedImage> parseImageLine(std::string_view value);

// The debug id a crash service files an ELF image under: the build id's first 16 bytes as a
// UUID, its first three fields read as little-endian numbers.
std::string debugIdFromCodeId(const std::string& codeId);

// {"images": [{"type": "elf", "code_file", "code_id", "debug_id", "image_addr", "image_size",
// "image_vmaddr"}...]}
Json debugMetaJson(const std::vector<LoadedImage>& images);

} // namespace tandrel
