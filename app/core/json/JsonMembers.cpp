#include "core/json/JsonMembers.h"

#include "core/json/KeyedHash.h"

#include <algorithm>
#include <bit>
#include <vector>

namespace tandrel::json {

namespace {

// Below this many members a repeated key is looked for by a plain scan: cheaper than a hash.
constexpr std::size_t scannedMembers = 32;

using Entries = Json::object_t::Container;

void appendScanned(std::span<Member> members, Entries& entries)
{
    for (auto& member : members) {
        const auto same = std::find_if(entries.begin(), entries.end(),
                                       [&](const auto& entry) { return entry.first == member.first; });
        if (same != entries.end())
            same->second = std::move(member.second);
        else
            entries.emplace_back(std::move(member.first), std::move(member.second));
    }
}

void appendHashed(std::span<Member> members, Entries& entries)
{
    // Each member's place in the object: the place of its key's first appearance. The keys are
    // found through an open-addressed table of member numbers (a slot holds the number + 1, 0 when
    // empty), at most half full, so a lookup is a probe or two in one flat block. The hash is keyed
    // per process: keys chosen to share a slot would make every probe walk them all.
    const std::size_t mask = std::bit_ceil(2 * members.size()) - 1;
    std::vector<std::size_t> slots(mask + 1, 0);
    std::vector<std::size_t> places(members.size());
    std::size_t distinct = 0;
    for (std::size_t i = 0; i < members.size(); ++i) {
        const std::string& key = members[i].first;
        for (std::size_t slot = static_cast<std::size_t>(keyedHash(key)) & mask;; slot = (slot + 1) & mask) {
            if (slots[slot] == 0) {
                slots[slot] = i + 1;
                places[i] = distinct++;
                break;
            }
            if (const std::size_t earlier = slots[slot] - 1; members[earlier].first == key) {
                places[i] = places[earlier];
                break;
            }
        }
    }
    for (std::size_t i = 0; i < members.size(); ++i) {
        if (places[i] == entries.size())
            entries.emplace_back(std::move(members[i].first), std::move(members[i].second));
        else
            entries[places[i]].second = std::move(members[i].second);
    }
}

} // namespace

Json objectOfMembers(std::span<Member> members)
{
    Json object = Json::object();
    // Made once its size is known: the keys are const, so growing it member by member would copy
    // every key at each reallocation.
    auto& entries = static_cast<Entries&>(object.get_ref<Json::object_t&>());
    entries.reserve(members.size());
    if (members.size() <= scannedMembers)
        appendScanned(members, entries);
    else
        appendHashed(members, entries);
    return object;
}

} // namespace tandrel::json
