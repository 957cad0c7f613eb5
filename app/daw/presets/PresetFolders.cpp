/*
 * Derives the three Pro Tools target folders from a Documents path, refusing a path that is empty
 * or not absolute. current and presetRoot pass it the platform's folder.
 */
#include "PresetFolders.h"

#include "core/errors/AppError.h"
#include "core/paths/AppPaths.h"

namespace tandrel {

PresetFolders PresetFolders::forDocuments(const std::string& documents)
{
    if (documents.empty())
        throw StateError("The Documents folder is not available");
    // Normalised first, so "/home/u/./Documents/" becomes "/home/u/Documents/" before the absolute
    // check and the joins.
    const auto base = std::filesystem::path(documents).lexically_normal();
    if (!base.is_absolute())
        throw StateError("The Documents folder is not an absolute path: " + documents);
    const auto proTools = base / "Pro Tools";
    return {
        .trackPresets = proTools / "Track Presets" / "Tandrel",
        .pluginSettings = proTools / "Plug-In Settings",
        .sessionTemplates = proTools / "Session Templates" / "Tandrel",
    };
}

PresetFolders PresetFolders::current()
{
    return forDocuments(AppPaths::documents());
}

std::string PresetFolders::presetRoot()
{
    return current().trackPresets.string();
}

} // namespace tandrel
