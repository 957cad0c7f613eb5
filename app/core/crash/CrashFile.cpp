/*
 * Keeps a crash file ready for the fatal paths, and turns such files back into events at the next
 * start. armCrashFile fills the shared Prepared record under updateMutex and sets armed last;
 * updateCrashFileScope rewrites whichever scope slot is not being read. A signal or std::terminate
 * then goes through openAndWriteHead, which lets one writer per arming open the file and write the
 * head lines, followed by "frame" and image lines. readPendingCrashes trims the folder, parses
 * each file with parseCrashFile, deletes what does not parse, and builds a "fatal" event from the
 * rest.
 */
#include "core/crash/CrashFile.h"

#include <boost/stacktrace/safe_dump_to.hpp>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <signal.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <mutex>

namespace tandrel {

namespace {

// Every file starts with this exact line, and parseCrashFile rejects any other start; that also
// covers empty or unread files.
constexpr const char* kMagic = "TANDREL-CRASH 1\n";
// A scope line of this length or longer is not stored, so the slot keeps the previous scope.
constexpr std::size_t kScopeSize = 4096;
constexpr std::size_t kMaxFrames = 64;
constexpr qint64 kMaxFileSize = 1 << 20;
// A service that stays out of reach must not let the folder grow without end: the newest are kept.
constexpr qsizetype kMaxPendingFiles = 10;

// Everything the signal path needs, made ahead. The scope has two slots so an update never
// tears the one a crashing thread may be reading.
struct Prepared {
    // Filled with the path before armed is set, and read by a writer only after it sees armed, so
    // the signal path never has to format a string.
    char path[PATH_MAX] = {};
    // Holds 32 hexadecimal digits plus the terminating NUL.
    char id[33] = {};
    char scope[2][kScopeSize] = {};
    std::size_t scopeLength[2] = {};
    // Index of the scope slot a writer reads. storeScope fills the other slot first, then flips
    // this index.
    std::atomic<int> current{0};
    std::atomic<bool> armed{false};
    // The first writer sets this through exchange, so a second crash, even on another thread,
    // finds it true and writes nothing. Re-arming clears it.
    std::atomic<bool> written{false};
};

// One process-wide record, so the signal handler reaches it without allocating or locking.
Prepared prepared;
std::mutex updateMutex;

// Copies at most size - 1 bytes and always ends with a NUL. A 32-digit id fills the 33-byte field
// exactly, and a longer path is cut.
void copyText(char* target, std::size_t size, const std::string& text)
{
    const std::size_t n = std::min(text.size(), size - 1);
    std::memcpy(target, text.data(), n);
    target[n] = '\0';
}

// Turns line breaks into spaces. Each key of the crash file is one line, so a break inside a text
// would start a new key when the file is read back.
std::string oneLine(std::string text)
{
    std::replace(text.begin(), text.end(), '\n', ' ');
    std::replace(text.begin(), text.end(), '\r', ' ');
    return text;
}

// The user id and email are written only when set, and parseCrashFile reads a missing key back as
// an empty optional.
std::string scopeLine(const CrashEventScope& scope)
{
    Json line = Json::object();
    line["release"] = scope.release;
    line["environment"] = scope.environment;
    line["server_name"] = scope.serverName;
    if (scope.user.id)
        line["user_id"] = *scope.user.id;
    if (scope.user.email)
        line["user_email"] = *scope.user.email;
    return json::dumpSafe(line);
}

void storeScope(const CrashEventScope& scope)
{
    std::lock_guard lock(updateMutex);
    const std::string line = scopeLine(scope);
    if (line.size() >= kScopeSize)
        return;
    // Writes into the slot that is not published; the mutex keeps two updates from choosing the
    // same slot.
    const int next = 1 - prepared.current.load();
    std::memcpy(prepared.scope[next], line.data(), line.size());
    prepared.scopeLength[next] = line.size();
    // The index is published only after the bytes and the length are in place, so a reader that
    // loads it sees a complete line.
    prepared.current.store(next);
}

// The writer's time: milliseconds since 1970 in digits, no later than the last time an RFC 3339
// text can hold (9999-12-31T23:59:59.999Z).
std::optional<std::int64_t> crashTime(std::string_view text)
{
    constexpr std::int64_t kLatest = 253402300799999;
    // At most 15 digits, the length of the latest allowed value, so the loop below cannot
    // overflow. "12a", "" or a leading sign all fail.
    if (text.empty() || text.size() > 15 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    std::int64_t value = 0;
    for (const char c : text)
        value = value * 10 + (c - '0');
    return value <= kLatest ? std::optional<std::int64_t>(value) : std::nullopt;
}

// Signal-safe writing helpers.
void put(int fd, const char* text, std::size_t length)
{
    // Retries a write that a signal interrupted. Any other failure, or a zero-byte write, ends
    // silently, since a dying process cannot report it.
    while (length > 0) {
        const ssize_t n = ::write(fd, text, length);
        if (n <= 0) {
            if (n < 0 && errno == EINTR)
                continue;
            return;
        }
        text += n;
        length -= static_cast<std::size_t>(n);
    }
}

void put(int fd, const char* text)
{
    put(fd, text, ::strlen(text));
}

void putNumber(int fd, std::uint64_t value, int base)
{
    char digits[24];
    int n = 0;
    // Collects the digits lowest first, and the loop below copies them back highest first: 255 in
    // base 16 gives "ff", written as "0xff". The do-while still writes "0" for a zero value.
    do {
        const int digit = static_cast<int>(value % static_cast<std::uint64_t>(base));
        digits[n++] = static_cast<char>(digit < 10 ? '0' + digit : 'a' + digit - 10);
        value /= static_cast<std::uint64_t>(base);
    } while (value != 0 && n < 24);
    char text[26];
    int at = 0;
    // Only hexadecimal gets the "0x" prefix, which matches the terminate path's frame lines and
    // the base-16 strtoull that reads them back.
    if (base == 16) {
        text[at++] = '0';
        text[at++] = 'x';
    }
    while (n > 0)
        text[at++] = digits[--n];
    put(fd, text, static_cast<std::size_t>(at));
}

// Names only the signals installed as fatal ones; any other signal gets the generic texts.
const char* signalName(int signal)
{
    switch (signal) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGFPE: return "SIGFPE";
    case SIGILL: return "SIGILL";
    case SIGABRT: return "SIGABRT";
    default: return "signal";
    }
}

const char* signalText(int signal)
{
    switch (signal) {
    case SIGSEGV: return "Segmentation fault";
    case SIGBUS: return "Bus error";
    case SIGFPE: return "Floating-point exception";
    case SIGILL: return "Illegal instruction";
    case SIGABRT: return "Aborted";
    default: return "Fatal signal";
    }
}

// Opens the file and writes the lines every crash has; -1 when this process already wrote one.
int openAndWriteHead(const char* type, const char* value, const char* mechanism)
{
    // armed is checked first, so a disarmed process leaves written unchanged; exchange makes the
    // claim and the test one atomic step.
    if (!prepared.armed.load() || prepared.written.exchange(true))
        return -1;
    // O_TRUNC because the path belongs to this process alone; mode 0600 limits the file to its
    // owner.
    const int fd = ::open(prepared.path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return -1;
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    // The slot index is loaded once, so the bytes and the length come from the same slot.
    const int slot = prepared.current.load();
    put(fd, kMagic);
    put(fd, "id ");
    put(fd, prepared.id);
    put(fd, "\ntime ");
    // Seconds and nanoseconds combine into the milliseconds that crashTime expects: 5 s and
    // 250000000 ns give 5250.
    putNumber(fd, static_cast<std::uint64_t>(now.tv_sec) * 1000 + static_cast<std::uint64_t>(now.tv_nsec / 1000000), 10);
    put(fd, "\nscope ");
    put(fd, prepared.scope[slot], prepared.scopeLength[slot]);
    put(fd, "\nmechanism ");
    put(fd, mechanism);
    put(fd, "\ntype ");
    put(fd, type);
    put(fd, "\nvalue ");
    put(fd, value);
    put(fd, "\n");
    return fd;
}

} // namespace

void armCrashFile(const std::string& directory, const CrashEventScope& scope)
{
    QDir().mkpath(QString::fromStdString(directory));
    const std::string id = newEventId();
    {
        std::lock_guard lock(updateMutex);
        copyText(prepared.id, sizeof prepared.id, id);
        copyText(prepared.path, sizeof prepared.path, directory + "/" + id + ".crash");
        prepared.written.store(false);
    }
    storeScope(scope);
    prepareLoadedImages();
    prepared.armed.store(true);
}

void updateCrashFileScope(const CrashEventScope& scope)
{
    storeScope(scope);
}

void disarmCrashFile()
{
    prepared.armed.store(false);
}

void writeSignalCrashFile(int signal) noexcept
{
    const int fd = openAndWriteHead(signalName(signal), signalText(signal), "signal");
    if (fd < 0)
        return;
    // Addresses only: naming them needs the loader and the heap, which a crash may have broken.
    boost::stacktrace::detail::native_frame_ptr_t frames[kMaxFrames];
    // The last argument is the buffer size in bytes, not a frame count. The loop still stops at
    // kMaxFrames or at the first null entry.
    const std::size_t count = boost::stacktrace::safe_dump_to(0, frames, sizeof frames);
    for (std::size_t i = 0; i < count && i < kMaxFrames; ++i) {
        if (!frames[i])
            break;
        put(fd, "frame ");
        putNumber(fd, reinterpret_cast<std::uintptr_t>(frames[i]), 16);
        put(fd, "\n");
    }
    writeLoadedImages(fd);
    ::close(fd);
}

void writeTerminateCrashFile(const CrashException& exception) noexcept
{
    // The strings below can allocate and throw. Inside a noexcept function, an escaping exception
    // would call std::terminate again, so every failure is swallowed.
    try {
        const std::string type = oneLine(exception.type);
        const std::string value = oneLine(exception.value);
        const int fd = openAndWriteHead(type.c_str(), value.c_str(), "terminate");
        if (fd < 0)
            return;
        for (const auto& frame : exception.frames) {
            // A terminate frame carries the function name after the address, separated by one
            // space; parseCrashFile splits on that first space.
            const std::string line = "frame 0x" + [&] {
                char text[20];
                std::snprintf(text, sizeof text, "%llx", static_cast<unsigned long long>(frame.address));
                return std::string(text);
            }() + " " + oneLine(frame.function) + "\n";
            put(fd, line.data(), line.size());
        }
        writeLoadedImages(fd);
        ::close(fd);
    } catch (...) {
        // Nothing more can be done while the process ends.
    }
}

std::optional<CrashFileContents> parseCrashFile(std::string_view text)
{
    if (text.substr(0, std::strlen(kMagic)) != kMagic)
        return std::nullopt;
    CrashFileContents out;
    out.exception.handled = false;
    std::optional<Json> scopeJson;
    // Starts true, so only a time line that is present but fails crashTime rejects the file; a
    // file with no time line keeps time 0.
    bool timeOk = true;
    std::size_t at = std::strlen(kMagic);
    while (at < text.size()) {
        const auto end = text.find('\n', at);
        // Splits on newlines, and the last line needs no trailing newline. A key that repeats
        // overwrites the earlier value, while frame and image lines pile up in file order.
        const std::string_view line = text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
        at = end == std::string_view::npos ? text.size() : end + 1;
        const auto space = line.find(' ');
        const std::string_view key = line.substr(0, space);
        // A line with no space gives an empty value, and the whole line becomes the key.
        const std::string value(space == std::string_view::npos ? std::string_view() : line.substr(space + 1));
        if (key == "id")
            out.eventId = value;
        else if (key == "time") {
            const auto millis = crashTime(value);
            timeOk = millis.has_value();
            out.unixMillis = millis.value_or(0);
        }
        else if (key == "scope")
            scopeJson = json::tryParse(value);
        else if (key == "mechanism")
            out.exception.mechanism = value;
        else if (key == "type")
            out.exception.type = value;
        else if (key == "value")
            out.exception.value = value;
        else if (key == "frame") {
            CrashFrame frame;
            const auto gap = value.find(' ');
            // strtoull in base 16 accepts the "0x" prefix that both writers put. A text it cannot
            // read gives address 0.
            frame.address = std::strtoull(value.substr(0, gap).c_str(), nullptr, 16);
            if (gap != std::string::npos)
                frame.function = value.substr(gap + 1);
            out.exception.frames.push_back(std::move(frame));
        }
        else if (key == "image") {
            // A line cut off by the dying process is left out; the frames still go.
            if (auto image = parseImageLine(value))
                out.images.push_back(std::move(*image));
        }
    }
    // The id must have the form newEventId produces: exactly 32 lower-case hexadecimal digits.
    const bool idOk = out.eventId.size() == 32 && std::all_of(out.eventId.begin(), out.eventId.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
    });
    if (!idOk || !timeOk || !scopeJson || !scopeJson->is_object() || out.exception.type.empty())
        return std::nullopt;
    const Json& s = *scopeJson;
    // A key that is missing or holds no string reads as an empty optional; release, environment
    // and server name then become "".
    auto text_of = [&s](const char* key) {
        const auto it = s.find(key);
        return it != s.end() && it->is_string() ? std::optional<std::string>(it->get<std::string>()) : std::nullopt;
    };
    out.scope.release = text_of("release").value_or("");
    out.scope.environment = text_of("environment").value_or("");
    out.scope.serverName = text_of("server_name").value_or("");
    out.scope.user.id = text_of("user_id");
    out.scope.user.email = text_of("user_email");
    return out;
}

std::vector<PendingCrash> readPendingCrashes(const std::string& directory)
{
    std::vector<PendingCrash> out;
    QDir dir(QString::fromStdString(directory));
    // Sorted by time, newest first, then reversed, so the front is the oldest. With 13 files, the
    // loop deletes the 3 oldest and keeps 10.
    auto files = dir.entryInfoList({QStringLiteral("*.crash")}, QDir::Files, QDir::Time | QDir::Reversed);
    while (files.size() > kMaxPendingFiles) {
        QFile::remove(files.front().absoluteFilePath());
        files.removeFirst();
    }
    for (const QFileInfo& info : files) {
        QFile file(info.absoluteFilePath());
        // A file over 1 MiB, or one that cannot be opened, is read as no bytes. It then fails the
        // magic check and is deleted below.
        const bool readable = info.size() <= kMaxFileSize && file.open(QIODevice::ReadOnly);
        const QByteArray bytes = readable ? file.readAll() : QByteArray();
        file.close();

        const auto crash = parseCrashFile(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
        if (!crash) {
            QFile::remove(info.absoluteFilePath());
            continue;
        }
        // The file stays on disk here. Its path travels with the event, so the sender deletes it
        // once the service has answered.
        out.push_back(PendingCrash{info.absoluteFilePath().toStdString(),
                                   makeEvent(crash->eventId, crash->unixMillis, "fatal", crash->scope, crash->exception,
                                             crash->images)});
    }
    return out;
}

} // namespace tandrel
