#pragma once

#include "core/json/Json.h"

#include <QProcess>

#include <cstdint>
#include <string>
#include <vector>

namespace tandrel::test {

// The build id a file on disk carries, as `readelf -n` prints it; empty when it has none.
inline std::string buildIdOnDisk(const std::string& path)
{
    QProcess readelf;
    readelf.start(QStringLiteral("readelf"), {QStringLiteral("-n"), QString::fromStdString(path)});
    if (!readelf.waitForFinished(30000))
        return {};
    const std::string out = readelf.readAllStandardOutput().toStdString();
    const auto at = out.find("Build ID: ");
    if (at == std::string::npos)
        return {};
    const auto start = at + 10;
    return out.substr(start, out.find('\n', start) - start);
}

// What a crash service does with an event: each frame's address found in one of the listed
// images, turned into that file's own address and named from its symbols (addr2line). Only
// frames of images whose build id matches the file on disk are named; the others are skipped.
// Functions inlined at an address are named too, innermost first, as a service unfolds them.
inline std::vector<std::string> frameNamesThroughImages(const Json& event)
{
    std::vector<std::string> names;
    const Json images = event.value("debug_meta", Json::object()).value("images", Json::array());
    for (const auto& frame : event["exception"]["values"][0]["stacktrace"]["frames"]) {
        const auto address = std::stoull(frame.value("instruction_addr", std::string("0x0")), nullptr, 16);
        for (const auto& image : images) {
            const auto start = std::stoull(image.value("image_addr", std::string("0x0")), nullptr, 16);
            const auto size = image.value("image_size", std::uint64_t{0});
            if (address < start || address >= start + size)
                continue;
            const std::string file = image.value("code_file", std::string());
            if (image.value("code_id", std::string()) != buildIdOnDisk(file))
                break;
            const auto vmaddr = std::stoull(image.value("image_vmaddr", std::string("0x0")), nullptr, 16);
            // A return address points after its call: the call itself is one byte back.
            const std::uint64_t inFile = address - start + vmaddr - 1;
            QProcess addr2line;
            addr2line.start(QStringLiteral("addr2line"),
                            {QStringLiteral("-f"), QStringLiteral("-i"), QStringLiteral("-C"), QStringLiteral("-e"),
                             QString::fromStdString(file),
                             QStringLiteral("0x%1").arg(inFile, 0, 16)});
            if (addr2line.waitForFinished(30000)) {
                // Function and place alternate, one pair for each inlined level.
                const QStringList lines = QString::fromUtf8(addr2line.readAllStandardOutput()).split(QLatin1Char('\n'));
                for (qsizetype i = 0; i + 1 < lines.size(); i += 2)
                    names.push_back(lines[i].toStdString());
            }
            break;
        }
    }
    return names;
}

inline bool anyNameContains(const std::vector<std::string>& names, const std::string& part)
{
    for (const auto& name : names) {
        if (name.find(part) != std::string::npos)
            return true;
    }
    return false;
}

} // namespace tandrel::test
