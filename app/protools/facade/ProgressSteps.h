#pragma once

#include "daw/commands/ProgressCallback.h"

#include <utility>

// The facade's own progress steps around the runner's.
namespace tandrel {

inline void reportProgress(const ProgressCallback& onProgress, double fraction)
{
    if (onProgress)
        onProgress(fraction);
}

// A callback that maps an inner step's 0..1 into offset..offset+span of the outer one.
inline ProgressCallback scaledProgress(ProgressCallback onProgress, double offset, double span)
{
    return [onProgress = std::move(onProgress), offset, span](double fraction) {
        if (onProgress)
            onProgress(offset + span * fraction);
    };
}

} // namespace tandrel
