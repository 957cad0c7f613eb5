/*
 * Checks and writes the files the simulator may create. root reads the folder from an environment
 * variable, and prepareFile turns a requested folder and file name into a path that stays inside
 * it, creating the folder on the way. writeAudioFile then fills that path with a header-only WAV
 * or AIFF, built byte by byte by the helpers in the anonymous namespace. Every refusal is a
 * SessionError of type PT_InvalidParameter, and a failed write is PT_FileError.
 */
#include "SimFiles.h"

#include "SessionModel.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <system_error>
#include <vector>

namespace tandrel::dawsim {

namespace fs = std::filesystem;

namespace {

// Every path check below fails through here, so a refused request always carries the
// PT_InvalidParameter type.
[[noreturn]] void refuse(const std::string& message)
{
    throw SessionError("PT_InvalidParameter", message);
}

// Compares whole components, not text: with root /sim, the path /sim/out is inside and /simx/out
// is not, and the root itself counts as inside.
bool isInside(const fs::path& path, const fs::path& root)
{
    auto p = path.begin();
    for (auto r = root.begin(); r != root.end(); ++r, ++p) {
        if (r->empty())
            continue; // a trailing separator
        if (p == path.end() || *p != *r)
            return false;
    }
    return true;
}

// weakly_canonical follows links through the part of the path that exists and only normalizes the
// rest, so a folder not yet created can still be checked.
fs::path resolved(const fs::path& path)
{
    std::error_code error;
    auto result = fs::weakly_canonical(path, error);
    if (error)
        refuse("Cannot resolve " + path.string());
    return result;
}

void put16le(std::vector<char>& out, std::uint32_t v)
{
    out.push_back(static_cast<char>(v & 0xff));
    out.push_back(static_cast<char>((v >> 8) & 0xff));
}
void put32le(std::vector<char>& out, std::uint32_t v)
{
    put16le(out, v & 0xffff);
    put16le(out, v >> 16);
}
void put16be(std::vector<char>& out, std::uint32_t v)
{
    out.push_back(static_cast<char>((v >> 8) & 0xff));
    out.push_back(static_cast<char>(v & 0xff));
}
void put32be(std::vector<char>& out, std::uint32_t v)
{
    put16be(out, v >> 16);
    put16be(out, v & 0xffff);
}
void putText(std::vector<char>& out, std::string_view text)
{
    out.insert(out.end(), text.begin(), text.end());
}

// Any depth other than Bit16 and Bit24, Bit32Float included, gives 32 bits, which wavFile writes
// as float.
int bitsOf(std::string_view bitDepth)
{
    if (bitDepth == "Bit16")
        return 16;
    if (bitDepth == "Bit24")
        return 24;
    return 32;
}

// A header-only WAV: no sample frames.
std::vector<char> wavFile(std::int64_t sampleRate, int bits)
{
    const bool isFloat = bits == 32;
    const std::uint32_t channels = 2;
    // For Bit24, blockAlign is 2 channels * 3 bytes = 6, so at 48000 Hz the byte rate written
    // below is 288000.
    const std::uint32_t blockAlign = channels * static_cast<std::uint32_t>(bits / 8);
    std::vector<char> out;
    putText(out, "RIFF");
    // The RIFF size counts what follows it: the WAVE tag, the 24-byte fmt chunk and the 8-byte
    // empty data header, 4 + 24 + 8 = 36.
    put32le(out, 36);
    putText(out, "WAVE");
    putText(out, "fmt ");
    put32le(out, 16);
    put16le(out, isFloat ? 3 : 1);
    put16le(out, channels);
    put32le(out, static_cast<std::uint32_t>(sampleRate));
    put32le(out, static_cast<std::uint32_t>(sampleRate) * blockAlign);
    put16le(out, blockAlign);
    put16le(out, static_cast<std::uint32_t>(bits));
    putText(out, "data");
    put32le(out, 0);
    return out;
}

// A header-only AIFF: COMM with no frames and an empty SSND.
std::vector<char> aiffFile(std::int64_t sampleRate, int bits)
{
    std::vector<char> out;
    putText(out, "FORM");
    // The FORM size covers the AIFF tag, the COMM header and its 18 bytes, then the SSND header
    // and its offset and block-size words: 4 + 8 + 18 + 8 + 8 = 46.
    put32be(out, 4 + 8 + 18 + 8 + 8);
    putText(out, "AIFF");
    putText(out, "COMM");
    put32be(out, 18);
    put16be(out, 2); // channels
    put32be(out, 0); // frames
    put16be(out, static_cast<std::uint32_t>(bits));
    // The rate as an 80-bit extended float: sign and exponent, then a 64-bit mantissa.
    const auto rate = static_cast<std::uint64_t>(sampleRate);
    // Finds the highest set bit. For 48000 that is bit 15, so the stored exponent is 16383 + 15 =
    // 16398, and the mantissa is 48000 shifted left by 48.
    int exponent = 63;
    while (exponent > 0 && !(rate & (std::uint64_t{1} << exponent)))
        --exponent;
    const std::uint64_t mantissa = rate << (63 - exponent);
    put16be(out, static_cast<std::uint32_t>(16383 + exponent));
    put32be(out, static_cast<std::uint32_t>(mantissa >> 32));
    put32be(out, static_cast<std::uint32_t>(mantissa & 0xffffffffu));
    putText(out, "SSND");
    put32be(out, 8);
    put32be(out, 0);
    put32be(out, 0);
    return out;
}

} // namespace

std::optional<fs::path> SimFiles::root()
{
    // Nothing is returned when the variable is unset, empty or relative, or names a folder that
    // does not exist. canonical resolves links, so the later prefix checks compare real paths.
    const char* value = std::getenv(rootVariable);
    if (!value || !*value)
        return std::nullopt;
    const fs::path path(value);
    if (!path.is_absolute())
        return std::nullopt;
    std::error_code error;
    auto canonical = fs::canonical(path, error);
    if (error)
        return std::nullopt;
    return canonical;
}

fs::path SimFiles::prepareFile(const std::string& directory, const std::string& fileName)
{
    const auto filesRoot = root();
    if (!filesRoot)
        refuse("The simulator was given no folder to write files into");
    // A slash, a NUL or a dot entry could lead out of the folder, so only one plain component of
    // at most 255 bytes passes.
    if (fileName.empty() || fileName == "." || fileName == ".." || fileName.find('/') != std::string::npos
        || fileName.find('\0') != std::string::npos || fileName.size() > 255)
        refuse("Not a plain file name: " + fileName);
    const fs::path folder(directory);
    if (directory.empty() || !folder.is_absolute())
        refuse("Not an absolute folder: " + directory);
    // Checked before anything is created, so no folder is made outside the root.
    if (!isInside(resolved(folder), *filesRoot))
        refuse("The folder " + directory + " lies outside the simulator's files folder");

    std::error_code error;
    fs::create_directories(folder, error);
    if (error)
        refuse("Cannot create " + directory + ": " + error.message());
    // Checked again now that it exists, so a link inside the root cannot lead out of it.
    const auto target = resolved(folder) / fileName;
    if (!isInside(target.parent_path(), *filesRoot))
        refuse("The folder " + directory + " lies outside the simulator's files folder");
    // symlink_status does not follow the link, and a target that does not exist yet is not a link
    // and passes.
    if (fs::is_symlink(fs::symlink_status(target, error)))
        refuse("Will not write through the link " + target.string());
    return target;
}

void SimFiles::writeAudioFile(const fs::path& path, std::string_view fileType, std::int64_t sampleRate,
                              std::string_view bitDepth)
{
    std::vector<char> bytes;
    // Other types leave bytes empty, so the file is still created and truncated to zero length.
    if (fileType == "EMFType_WAV")
        bytes = wavFile(sampleRate, bitsOf(bitDepth));
    else if (fileType == "EMFType_AIFF")
        bytes = aiffFile(sampleRate, bitsOf(bitDepth));
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out)
        throw SessionError("PT_FileError", "Cannot write " + path.string());
}

std::string SimFiles::extensionFor(std::string_view fileType)
{
    if (fileType == "EMFType_AIFF")
        return ".aif";
    if (fileType == "EMFType_MP3")
        return ".mp3";
    if (fileType == "EMFType_M4A")
        return ".m4a";
    return ".wav";
}

} // namespace tandrel::dawsim
