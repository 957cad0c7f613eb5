#pragma once

#include "daw/commands/ProgressCallback.h"
#include "daw/values/Track.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <vector>

namespace tandrel {

class DAWFacade;

// Deletes, one after another, the effect tracks the registry gave up. Each is found in the
// session by its id and deleted under its current name, so a renamed one is still deleted and
// a track that merely took over an old name is left alone; one that is gone is skipped.
// Failures are logged ("Failed to delete aux track: " + name) and do not stop the loop.
QCoro::Task<void> deleteAuxTracks(std::shared_ptr<DAWFacade> facade, std::vector<Track> auxTracks,
                                  std::vector<Track> sessionTracks, ProgressCallback onProgress);

} // namespace tandrel
