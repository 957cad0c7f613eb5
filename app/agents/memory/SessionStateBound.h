#pragma once

#include "agents/memory/SessionMemory.h"

#include <cstddef>

namespace tandrel::agents {

// What one conversation item can carry well: the per-turn session-state message stays under this.
inline constexpr std::size_t kSessionStateMaxBytes = 32 * 1024;

// Keeps the payload's JSON text within `maxBytes` by cutting the long lists of its state (tracks,
// clips, markers) to their first entries, sharing the room fairly among them; each cut list's
// total and shown count go into `sessionStateCut` with a note. A payload that fits is untouched.
void boundSessionState(SessionUpdatePayload& payload, std::size_t maxBytes = kSessionStateMaxBytes);

} // namespace tandrel::agents
