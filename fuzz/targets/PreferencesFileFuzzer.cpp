// The preferences file as it lies on disk: whatever it holds, the store starts (a file it cannot
// use counts as empty), a value set is read back, and the file it writes reads again the same.

#include "FuzzSupport.h"

#include "core/preferences/PreferencesStore.h"

#include <QDir>

#include <fstream>

using namespace tandrel;
using fuzz::require;

namespace {

std::string folder;

void writeFile(std::string_view text)
{
    std::ofstream out(folder + "/" + PreferencesStore::fileName, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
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
    return 0;
}
