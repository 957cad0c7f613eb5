// The preferences file as it lies on disk: whatever it holds, the store starts (a file it cannot
// use counts as empty and is kept beside the new one), a value set is read back, the file it
// writes reads again the same, and every member of a file it read is written back as it was.

#include "FuzzSupport.h"

#include "core/preferences/PreferencesStore.h"

#include <QDir>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace tandrel;
using fuzz::require;

namespace {

std::string folder;

// Only the input's file: an unreadable one is kept aside at each write, and a thousand kept
// copies would make the store refuse to write.
void writeFile(std::string_view text)
{
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::ofstream out(folder + "/" + PreferencesStore::fileName, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    folder = fuzz::startQt() + "/preferences";
    QDir().mkpath(QString::fromStdString(folder));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    writeFile(fuzz::textOf(data, size));
    std::optional<std::string> first;
    {
        PreferencesStore store(folder);
        first = store.getString("selectedMicrophone");
        store.setString("fuzz", "value \xC3\xA9");
        require(store.getString("fuzz") == "value \xC3\xA9", "a value set is not read back");
    }
    PreferencesStore again(folder);
    require(again.getString("fuzz") == "value \xC3\xA9", "a value written is not read from the file");
    require(again.getString("selectedMicrophone") == first, "a kept value changed on rewriting");

    const std::string path = folder + "/" + PreferencesStore::fileName;
    if (std::filesystem::exists(path + ".unread"))
        return 0;
    // The store read the file: its members of every kind are still there, equal, in the rewritten one.
    const auto read = json::tryParse(fuzz::textOf(data, size), json::JsonBounds{});
    const auto written = json::tryParse(readFile(path), json::JsonBounds{});
    require(read && read->is_object() && written && written->is_object(), "a file read, or written, is no object");
    for (auto member = read->begin(); member != read->end(); ++member) {
        if (member.key() == "fuzz")
            continue;
        const auto kept = written->find(member.key());
        require(kept != written->end() && *kept == member.value(), "a member was not written back as it was",
                member.key());
    }
    return 0;
}
