/*
 * Turns the "image" lines that writeLoadedImages emits back into LoadedImage records, and turns a
 * list of images into the debug-meta JSON that a crash service reads. parseImageLine checks every
 * field and rejects the whole line if any one field fails. debugMetaJson derives each image's
 * debug id from its build id through debugIdFromCodeId, and prints addresses as lowercase "0x"
 * hex.
 */
#include "core/crash/LoadedImages.h"

#include <cstdio>
#include <cstdlib>

namespace tandrel {

namespace {

std::optional<std::uint64_t> hexNumber(std::string_view text)
{
    // Accepts only "0x" followed by 1 to 16 lowercase hex digits, so the 18-character cap keeps
    // the value within 64 bits. For example, "0x1f" gives 31, while "0X1F" and "0x" give nothing.
    if (text.size() < 3 || text.substr(0, 2) != "0x" || text.size() > 18)
        return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : text.substr(2)) {
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        if (digit < 0)
            return std::nullopt;
        value = value * 16 + static_cast<std::uint64_t>(digit);
    }
    return value;
}

std::string hexText(std::uint64_t value)
{
    char text[24];
    std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
    return text;
}

} // namespace

std::optional<LoadedImage> parseImageLine(std::string_view value)
{
    std::string_view fields[4];
    // Takes four fields, each ended by a space, so a line with fewer than four spaces fails.
    // Whatever follows the fourth space is the path, and it may itself contain spaces.
    for (auto& field : fields) {
        const auto space = value.find(' ');
        if (space == std::string_view::npos)
            return std::nullopt;
        field = value.substr(0, space);
        value.remove_prefix(space + 1);
    }
    const auto addr = hexNumber(fields[0]);
    const auto size = hexNumber(fields[1]);
    const auto vmAddr = hexNumber(fields[2]);
    // A build id is "-" for none, or an even number of lowercase hex digits, up to 128 digits for
    // 64 bytes.
    const bool idOk = fields[3] == "-"
        || (fields[3].size() % 2 == 0 && fields[3].size() <= 2 * kMaxBuildIdBytes
            && fields[3].find_first_not_of("0123456789abcdef") == std::string_view::npos);
    // A line with no path after the fourth field is rejected as well.
    if (!addr || !size || !vmAddr || !idOk || value.empty())
        return std::nullopt;
    LoadedImage image;
    image.imageAddr = *addr;
    image.imageSize = *size;
    image.imageVmAddr = *vmAddr;
    image.codeId = fields[3] == "-" ? std::string() : std::string(fields[3]);
    image.codeFile = std::string(value);
    return image;
}

std::string debugIdFromCodeId(const std::string& codeId)
{
    unsigned char bytes[16] = {};
    // Reads whole hex pairs only, up to 16 bytes. A longer id, such as a 20-byte GNU one,
    // contributes just its first 16 bytes. A shorter id leaves the remaining bytes zero, and an
    // odd trailing digit is ignored.
    for (std::size_t i = 0; i < 16 && 2 * i + 1 < codeId.size(); ++i)
        bytes[i] = static_cast<unsigned char>(std::strtoul(codeId.substr(2 * i, 2).c_str(), nullptr, 16));
    // The first three UUID fields as the little-endian machine stored them.
    std::swap(bytes[0], bytes[3]);
    // For example, bytes 00 11 22 33 44 55 66 77 88 99 aa bb cc dd ee ff print as
    // "33221100-5544-7766-8899-aabbccddeeff".
    std::swap(bytes[1], bytes[2]);
    std::swap(bytes[4], bytes[5]);
    std::swap(bytes[6], bytes[7]);
    char text[40];
    std::snprintf(text, sizeof text, "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", bytes[0],
                  bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8], bytes[9], bytes[10],
                  bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
    return text;
}

Json debugMetaJson(const std::vector<LoadedImage>& images)
{
    Json list = Json::array();
    for (const auto& image : images) {
        Json entry = Json::object();
        entry["type"] = "elf";
        entry["code_file"] = image.codeFile;
        if (!image.codeId.empty()) {
            entry["code_id"] = image.codeId;
            entry["debug_id"] = debugIdFromCodeId(image.codeId);
        }
        entry["image_addr"] = hexText(image.imageAddr);
        // The addresses are hex strings, but the size goes in as a plain JSON number.
        entry["image_size"] = image.imageSize;
        entry["image_vmaddr"] = hexText(image.imageVmAddr);
        list.push_back(std::move(entry));
    }
    return Json{{"images", std::move(list)}};
}

} // namespace tandrel
