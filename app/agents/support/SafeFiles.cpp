/*
 * Turns free text into file-name segments and does file I/O through Qt. Reserved characters
 * collapse to one underscore per run, and segments are cut to a byte limit on UTF-8 boundaries.
 * Folders are created and then checked through containedPath both before and after creation.
 * Writes go through QSaveFile, so the target changes only on a successful commit. Reads return
 * every byte, and moveAside renames a file under a corrupt- tag.
 */
#include "SafeFiles.h"

#include "core/errors/AppError.h"
#include "core/paths/MoveAside.h"
#include "core/text/Utf8.h"
#include "daw/presets/ContainedPath.h"

#include <QFile>
#include <QSaveFile>
#include <QString>

#include <algorithm>

namespace tandrel::agents {

namespace {

// Path separators, colon, quote, wildcard and angle characters, ASCII controls and DEL are
// reserved; bytes from 0x80 up pass, so UTF-8 text stays whole.
bool isReserved(unsigned char c)
{
    switch (c) {
    case '\\':
    case '/':
    case ':':
    case '"':
    case '*':
    case '?':
    case '<':
    case '>':
    case '|':
        return true;
    default:
        return c < 0x20 || c == 0x7f;
    }
}

QString qtPath(const std::filesystem::path& path)
{
    return QString::fromStdString(path.string());
}

} // namespace

std::string replaceReservedRuns(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    // Example: a<>b:c becomes a_b_c, because each run of reserved characters yields a single
    // underscore.
    bool inRun = false;
    for (const unsigned char c : text) {
        if (isReserved(c)) {
            if (!inRun)
                out += '_';
            inRun = true;
        } else {
            out += static_cast<char>(c);
            inRun = false;
        }
    }
    return out;
}

std::string safeSegment(std::string_view text, std::string_view fallback)
{
    // Never split a UTF-8 sequence.
    auto out = truncateUtf8(replaceReservedRuns(text), maxSegmentBytes);
    // A result of only dots, an empty one included, is replaced by the fallback, since . and ..
    // name existing directories.
    if (std::all_of(out.begin(), out.end(), [](char c) { return c == '.'; }))
        return std::string(fallback);
    return out;
}

std::filesystem::path makeFolderInside(const std::filesystem::path& base, const std::string& segment)
{
    std::filesystem::create_directories(base);
    const auto folder = containedPath(base, segment);
    std::filesystem::create_directories(folder);
    // Checked again once it exists: a link made in between must not lead out either.
    return containedPath(base, segment);
}

void writeFileAtomically(const std::filesystem::path& path, std::string_view text)
{
    QSaveFile file(qtPath(path));
    if (!file.open(QIODevice::WriteOnly))
        throw StateError("Cannot write " + path.string() + ": " + file.errorString().toStdString());
    // A short write cancels the save, leaving any existing file as it was.
    if (file.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size())) {
        file.cancelWriting();
        throw StateError("Cannot write " + path.string() + ": " + file.errorString().toStdString());
    }
    if (!file.commit())
        throw StateError("Cannot write " + path.string() + ": " + file.errorString().toStdString());
}

std::string readWholeFile(const std::filesystem::path& path)
{
    QFile file(qtPath(path));
    if (!file.open(QIODevice::ReadOnly))
        throw StateError("Cannot read " + path.string() + ": " + file.errorString().toStdString());
    const auto bytes = file.readAll();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

MovedAside moveAside(const std::filesystem::path& path, const std::string& stamp)
{
    return ::tandrel::moveAside(path.string(), "corrupt-" + stamp);
}

} // namespace tandrel::agents
