#pragma once

#include "CommandHandlerTable.h"
#include "SimClip.h"
#include "SimJson.h"

namespace tandrel::dawsim {

// Edit mode, tool and options, the clipboard, undo and redo, and the clip list.
void addEditCommands(CommandHandlerTable& commands);

// One clip as GetClipList lists it.
Json clipListItem(const SimClip& clip);

} // namespace tandrel::dawsim
