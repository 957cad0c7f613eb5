#pragma once

#include "core/streams/BroadcastStream.h"

namespace tandrel::agents {

// Tells every conversation to forget the items it remembers, after the DAW session changed.
class ClearConversationHistoryNotifier {
public:
    struct ClearEvent {};

    void notifyToClear() { m_stream.add(ClearEvent{}); }
    BroadcastStream<ClearEvent>& stream() { return m_stream; }

private:
    BroadcastStream<ClearEvent> m_stream;
};

} // namespace tandrel::agents
