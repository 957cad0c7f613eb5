// The loader's list of ELF images (Linux): dl_iterate_phdr and the mapped program headers.
#include "core/crash/LoadedImages.h"

#include "core/platform/ProgramPath.h"

#include <elf.h>
#include <link.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <climits>

namespace tandrel {

namespace {

// The program's path, copied in by prepareLoadedImages. A fixed array lets the signal path read it
// without allocating. While it is empty, the program's own image is skipped.
char programFile[PATH_MAX] = {};

// Filled by readHeader on the stack, without heap use, for both collect and writeOne. The path
// member points at the loader's string or at programFile and owns neither.
struct ImageHeader {
    std::uint64_t addr = 0;
    std::uint64_t size = 0;
    std::uint64_t vmAddr = 0;
    unsigned char buildId[kMaxBuildIdBytes] = {};
    std::size_t buildIdLength = 0;
    const char* path = "";
};

std::size_t align4(std::size_t n)
{
    // Note names and descriptors are padded to 4 bytes: 5 rounds to 8, and 4 stays 4.
    return (n + 3) & ~std::size_t{3};
}

// The loadable range and the GNU build id from the mapped program headers and notes.
bool readHeader(const dl_phdr_info& info, ImageHeader& out)
{
    // Starting at UINT64_MAX lets the check below tell when an image has no PT_LOAD segment at
    // all.
    std::uint64_t low = UINT64_MAX;
    std::uint64_t high = 0;
    for (int i = 0; i < info.dlpi_phnum; ++i) {
        const ElfW(Phdr)& ph = info.dlpi_phdr[i];
        if (ph.p_type == PT_LOAD) {
            // The start is rounded down to its 4 KiB page (0x1234 becomes 0x1000), while the end
            // is the segment's unrounded end in memory.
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
                // A note that claims more bytes than the segment has left ends the scan, so
                // nothing past the segment is read.
                if (total > left)
                    break;
                const char* name = reinterpret_cast<const char*>(at + sizeof note);
                // The name "GNU" counts its terminating NUL, which makes 4 bytes.
                if (note.n_type == NT_GNU_BUILD_ID && note.n_namesz == 4 && ::memcmp(name, "GNU", 4) == 0) {
                    // A descriptor longer than 64 bytes is cut to 64.
                    out.buildIdLength = std::min<std::size_t>(note.n_descsz, kMaxBuildIdBytes);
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
    // The memory address adds the load bias to the file's address. For example, a bias of
    // 0x7f0000000000 and a low of 0x1000 give 0x7f0000001000, while vmAddr stays 0x1000.
    out.addr = info.dlpi_addr + low;
    out.size = high - low;
    out.vmAddr = low;
    // The loader gives the main program an empty name (or none), so programFile supplies it. If
    // that is unset, the false return drops the image.
    const bool isProgram = info.dlpi_name == nullptr || info.dlpi_name[0] == '\0';
    out.path = isProgram ? programFile : info.dlpi_name;
    return out.path[0] != '\0';
}

// Callback for dl_iterate_phdr with the result vector as `data`. Returning 0 lets the iteration go
// on to the next image.
int collect(dl_phdr_info* info, std::size_t, void* data)
{
    ImageHeader header;
    if (readHeader(*info, header)) {
        auto& images = *static_cast<std::vector<LoadedImage>*>(data);
        LoadedImage image;
        image.codeFile = header.path;
        static constexpr char digits[] = "0123456789abcdef";
        for (std::size_t i = 0; i < header.buildIdLength; ++i) {
            // Each byte becomes two lowercase digits, high nibble first, the same as
            // LineWriter::bytes.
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
    // Room for a full path plus the three hex numbers, the build id and the separators. The build
    // id alone can take 128 characters.
    char buffer[PATH_MAX + 256];
    std::size_t used = 0;

    void text(const char* s)
    {
        // Stops one byte short of the buffer's end. Anything beyond that is silently cut off the
        // line.
        while (*s && used < sizeof buffer - 1)
            buffer[used++] = *s++;
    }
    void hex(std::uint64_t value)
    {
        char digits[16];
        int n = 0;
        // Sixteen digits cover 64 bits. The do-while makes 0 print as "0x0", which hexNumber
        // accepts.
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
        // The check `used + 2 < sizeof buffer` leaves room for both digits and the byte that
        // text() also keeps free.
        for (std::size_t i = 0; i < length && used + 2 < sizeof buffer; ++i) {
            buffer[used++] = "0123456789abcdef"[data[i] >> 4];
            buffer[used++] = "0123456789abcdef"[data[i] & 0xf];
        }
    }
    void flush()
    {
        const char* at = buffer;
        // Repeats after a partial write. An error or a zero-byte write stops the loop, and the
        // buffer is emptied either way.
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

// Writes and flushes one line per image, so the buffer only ever holds a single line.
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
    // parseImageLine accepts "?" as an ordinary path.
    out.text(plain ? header.path : "?");
    out.text("\n");
    out.flush();
    return 0;
}

} // namespace

void prepareLoadedImages()
{
    const std::string path = programPath();
    // An empty path, or one that does not fit together with its NUL, leaves programFile empty.
    if (!path.empty() && path.size() < sizeof programFile)
        ::memcpy(programFile, path.c_str(), path.size() + 1);
}

std::vector<LoadedImage> loadedImages()
{
    // Outside the signal path this prepares lazily, but the signal path relies on an earlier call.
    if (programFile[0] == '\0')
        prepareLoadedImages();
    std::vector<LoadedImage> images;
    dl_iterate_phdr(collect, &images);
    return images;
}

void writeLoadedImages(int fd) noexcept
{
    // The writer lives on the stack; nothing here allocates.
    LineWriter writer{fd, {}, 0};
    dl_iterate_phdr(writeOne, &writer);
}

} // namespace tandrel
