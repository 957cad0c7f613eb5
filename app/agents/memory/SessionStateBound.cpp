/*
 * Fits a SessionUpdatePayload into a byte budget. It measures each list element's compact JSON
 * text, then the payload text with the three lists removed. If the total is over the limit, it
 * shares the remaining room, less a reserve, among tracks, clips and markers from the smallest
 * list up. Each list keeps the prefix of elements that fits its share. Shortened lists are
 * resized, and their total and shown counts go into sessionStateCut together with a note asking
 * the model to request the rest.
 */
#include "agents/memory/SessionStateBound.h"

#include "agents/support/JsonTextWriter.h"

#include "core/log/LogService.h"

#include <algorithm>
#include <array>
#include <numeric>
#include <string>
#include <vector>

namespace tandrel::agents {

namespace {

constexpr const char* kNote =
    "The session is too large to list whole: these lists show only their first entries; "
    "ask for the rest by name when needed.";
// Room kept for the cut description itself.
constexpr std::size_t kCutReserve = 512;

// The bytes each element takes in the list's text, its separating comma included.
template <class T>
std::vector<std::size_t> elementSizes(const std::vector<T>& list)
{
    std::vector<std::size_t> sizes;
    sizes.reserve(list.size());
    std::string scratch;
    for (const auto& element : list) {
        scratch.clear();
        jsontext::append(scratch, element);
        // The +1 is for the comma. The last element has none, so each non-empty list is counted
        // one byte too large, which errs on the small side.
        sizes.push_back(scratch.size() + 1);
    }
    return sizes;
}

struct ListRoom {
    const char* name;
    std::vector<std::size_t> sizes;
    std::size_t bytes = 0;
    std::size_t keep = 0;
};

} // namespace

void boundSessionState(SessionUpdatePayload& payload, std::size_t maxBytes)
{
    SessionState& state = payload.fullSessionState;
    std::array<ListRoom, 3> lists{ListRoom{"tracks", elementSizes(state.tracks)},
                                  ListRoom{"clips", elementSizes(state.clips)},
                                  ListRoom{"markers", elementSizes(state.markers)}};
    std::size_t listBytes = 0;
    for (auto& list : lists) {
        list.bytes = std::accumulate(list.sizes.begin(), list.sizes.end(), std::size_t{0});
        list.keep = list.sizes.size();
        listBytes += list.bytes;
    }

    // The rest of the payload, measured with the lists set aside for a moment.
    auto tracks = std::move(state.tracks);
    auto clips = std::move(state.clips);
    auto markers = std::move(state.markers);
    state.tracks.clear();
    state.clips.clear();
    state.markers.clear();
    const std::size_t rest = payload.toJsonText().size();
    state.tracks = std::move(tracks);
    state.clips = std::move(clips);
    state.markers = std::move(markers);
    // A payload that fits is left untouched, with no sessionStateCut.
    if (rest + listBytes <= maxBytes)
        return;

    // Fair shares: the smallest list takes what it needs up to an equal share, and what it leaves
    // goes to the others.
    std::size_t room = maxBytes > rest + kCutReserve ? maxBytes - rest - kCutReserve : 0;
    std::array<ListRoom*, 3> order{&lists[0], &lists[1], &lists[2]};
    // A stable sort keeps lists of equal size in the order tracks, clips, markers.
    std::stable_sort(order.begin(), order.end(), [](const ListRoom* a, const ListRoom* b) { return a->bytes < b->bytes; });
    for (std::size_t i = 0; i < order.size(); ++i) {
        ListRoom& list = *order[i];
        // Example: with room 9,000 and lists of 1,000, 5,000 and 8,000 bytes, the first share is
        // min(1,000, 3,000) = 1,000. If all of it is used, 8,000 is left, and the next share is
        // min(5,000, 4,000) = 4,000. If 3,900 is used, the last list gets min(8,000, 4,100) =
        // 4,100.
        const std::size_t share = std::min(list.bytes, room / (order.size() - i));
        std::size_t used = 0;
        std::size_t keep = 0;
        // Stops at the first element that does not fit, so a later, smaller element is never
        // taken.
        while (keep < list.sizes.size() && used + list.sizes[keep] <= share)
            used += list.sizes[keep++];
        list.keep = keep;
        room -= used;
    }

    Json cut = Json::object();
    cut["note"] = kNote;
    // A list that keeps all its elements gets no entry in the cut.
    const auto shorten = [&](auto& vector, const ListRoom& list) {
        if (list.keep >= vector.size())
            return;
        cut[list.name] = Json{{"total", vector.size()}, {"shown", list.keep}};
        vector.resize(list.keep);
        // Frees the capacity of the dropped elements, not just their contents.
        vector.shrink_to_fit();
    };
    shorten(state.tracks, lists[0]);
    shorten(state.clips, lists[1]);
    shorten(state.markers, lists[2]);
    // Set whenever the payload was over the limit, even if no list was shortened; then it holds
    // only the note.
    payload.sessionStateCut = std::move(cut);
    LogService::i("Session state cut to fit " + std::to_string(maxBytes) + " bytes: "
                  + json::dumpSafe(*payload.sessionStateCut));
}

} // namespace tandrel::agents
