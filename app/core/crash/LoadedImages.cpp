#include "core/crash/LoadedImages.h"

#include <elf.h>
#include <link.h>
#include <string.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>

namespace tandrel {

namespace {

char programPath[PATH_MAX] = {};

constexpr std::size_t kMaxBuildId = 64;

struct ImageHeader {
    std::uint64_t addr = 0;
    std::uint64_t size = 0;
    std::uint64_t vmAddr = 0;
    unsigned char buildId[kMaxBuildId] = {};
    std::size_t buildIdLength = 0;
    const char* path = "";
};

std::size_t align4(std::size_t n)
{
    return (n + 3) & ~std::size_t{3};
}

// The loadable range and the GNU build id from the mapped program headers and notes.
bool readHeader(const dl_phdr_info& info, ImageHeader& out)
{
    std::uint64_t low = UINT64_MAX;
    std::uint64_t high = 0;
    for (int i = 0; i < info.dlpi_phnum; ++i) {
        const ElfW(Phdr)& ph = info.dlpi_phdr[i];
        if (ph.p_type == PT_LOAD) {
            low = std::min<std::uint64_t>(low, ph.p_vaddr & ~std::uint64_t{0xfff});
            high = std::max<std::uint64_t>(high, ph.p_vaddr + ph.p_memsz);
        } else if (ph.p_type == PT_NOTE && out.buildIdLength == 0) {
            const auto* at = reinterpret_cast<const unsigned char*>(info.dlpi_addr + ph.p_vaddr);
            std::size_t left = ph.p_memsz;
            while (left >= sizeof(ElfW(Nhdr))) {
                ElfW(Nhdr) note;
                ::memcpy(&note, at, sizeof note);
                const std::size_t nameSize = align4(note.n_namesz);
                const std::size_t descSize = align4(note.n_descsz);
                const std::size_t total = sizeof note + nameSize + descSize;
                if (total > left)
                    break;
                const char* name = reinterpret_cast<const char*>(at + sizeof note);
                if (note.n_type == NT_GNU_BUILD_ID && note.n_namesz == 4 && ::memcmp(name, "GNU", 4) == 0) {
                    out.buildIdLength = std::min<std::size_t>(note.n_descsz, kMaxBuildId);
                    ::memcpy(out.buildId, at + sizeof note + nameSize, out.buildIdLength);
                    break;
                }
                at += total;
                left -= total;
            }
        }
    }
    if (low == UINT64_MAX)
        return false;
    out.addr = info.dlpi_addr + low;
    out.size = high - low;
    out.vmAddr = low;
    const bool isProgram = info.dlpi_name == nullptr || info.dlpi_name[0] == '\0';
    out.path = isProgram ? programPath : info.dlpi_name;
    return out.path[0] != '\0';
}

int collect(dl_phdr_info* info, std::size_t, void* data)
{
    ImageHeader header;
    if (readHeader(*info, header)) {
        auto& images = *static_cast<std::vector<LoadedImage>*>(data);
        LoadedImage image;
        image.codeFile = header.path;
        static constexpr char digits[] = "0123456789abcdef";
        for (std::size_t i = 0; i < header.buildIdLength; ++i) {
            image.codeId += digits[header.buildId[i] >> 4];
            image.codeId += digits[header.buildId[i] & 0xf];
        }
        image.imageAddr = header.addr;
        image.imageSize = header.size;
        image.imageVmAddr = header.vmAddr;
        images.push_back(std::move(image));
    }
    return 0;
}

// Signal-safe writing: a fixed line buffer, flushed with write().
struct LineWriter {
    int fd;
    char buffer[PATH_MAX + 256];
    std::size_t used = 0;

    void text(const char* s)
    {
        while (*s && used < sizeof buffer - 1)
            buffer[used++] = *s++;
    }
    void hex(std::uint64_t value)
    {
        char digits[16];
        int n = 0;
        do {
            digits[n++] = "0123456789abcdef"[value & 0xf];
            value >>= 4;
        } while (value != 0);
        text("0x");
        while (n > 0 && used < sizeof buffer - 1)
            buffer[used++] = digits[--n];
    }
    void bytes(const unsigned char* data, std::size_t length)
    {
        for (std::size_t i = 0; i < length && used + 2 < sizeof buffer; ++i) {
            buffer[used++] = "0123456789abcdef"[data[i] >> 4];
            buffer[used++] = "0123456789abcdef"[data[i] & 0xf];
        }
    }
    void flush()
    {
        const char* at = buffer;
        while (used > 0) {
            const ssize_t n = ::write(fd, at, used);
            if (n <= 0)
                break;
            at += n;
            used -= static_cast<std::size_t>(n);
        }
        used = 0;
    }
};

int writeOne(dl_phdr_info* info, std::size_t, void* data)
{
    ImageHeader header;
    if (!readHeader(*info, header))
        return 0;
    LineWriter& out = *static_cast<LineWriter*>(data);
    out.text("image ");
    out.hex(header.addr);
    out.text(" ");
    out.hex(header.size);
    out.text(" ");
    out.hex(header.vmAddr);
    out.text(" ");
    if (header.buildIdLength == 0)
        out.text("-");
    else
        out.bytes(header.buildId, header.buildIdLength);
    out.text(" ");
    // A path with a line break would end the line early; such an image is left unnamed.
    const bool plain = ::strchr(header.path, '\n') == nullptr;
    out.text(plain ? header.path : "?");
    out.text("\n");
    out.flush();
    return 0;
}

std::optional<std::uint64_t> hexNumber(std::string_view text)
{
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

void prepareLoadedImages()
{
    char path[PATH_MAX] = {};
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n > 0) {
        path[n] = '\0';
        ::memcpy(programPath, path, static_cast<std::size_t>(n) + 1);
    }
}

std::vector<LoadedImage> loadedImages()
{
    if (programPath[0] == '\0')
        prepareLoadedImages();
    std::vector<LoadedImage> images;
    dl_iterate_phdr(collect, &images);
    return images;
}

void writeLoadedImages(int fd) noexcept
{
    LineWriter writer{fd, {}, 0};
    dl_iterate_phdr(writeOne, &writer);
}

std::optional<LoadedImage> parseImageLine(std::string_view value)
{
    std::string_view fields[4];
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
    const bool idOk = fields[3] == "-"
        || (fields[3].size() % 2 == 0 && fields[3].size() <= 2 * kMaxBuildId
            && fields[3].find_first_not_of("0123456789abcdef") == std::string_view::npos);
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
    for (std::size_t i = 0; i < 16 && 2 * i + 1 < codeId.size(); ++i)
        bytes[i] = static_cast<unsigned char>(std::strtoul(codeId.substr(2 * i, 2).c_str(), nullptr, 16));
    // The first three UUID fields as the little-endian machine stored them.
    std::swap(bytes[0], bytes[3]);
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
        entry["image_size"] = image.imageSize;
        entry["image_vmaddr"] = hexText(image.imageVmAddr);
        list.push_back(std::move(entry));
    }
    return Json{{"images", std::move(list)}};
}

} // namespace tandrel
