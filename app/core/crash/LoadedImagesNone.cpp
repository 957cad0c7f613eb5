// Where the loader's list is not read (macOS): no images, so a crash service names the frames by
// address only.
#include "core/crash/LoadedImages.h"

namespace tandrel {

void prepareLoadedImages() {}

std::vector<LoadedImage> loadedImages()
{
    return {};
}

void writeLoadedImages(int) noexcept {}

} // namespace tandrel
