#pragma once

class QObject;

namespace tandrel::runner::stopRequests {

// Stop requests from the system: Ctrl-C, a service manager's SIGTERM, a closed terminal. The
// platform's part lives in one file per platform (StopRequestsPosix.cpp).

// Takes the requests over from their default action, which ends the process at once. Called
// first thing in main: a request that comes while the program is still starting is kept and
// acted on once the event loop runs, so the program still ends in order (exit code 0, the DAW
// simulator stopped).
void take();

// True once a request came.
bool received();

// From now on a request, including one received before, quits the application's event loop.
// Needs the application object; `owner` lives on its thread.
void quitOnRequest(QObject* owner);

// The requests have their default action again; a second request also has it already.
void release();

} // namespace tandrel::runner::stopRequests
