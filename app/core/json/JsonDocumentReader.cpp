#include "core/json/JsonDocumentReader.h"

#include "core/json/KeyedHash.h"

#include <algorithm>
#include <bit>
#include <iterator>
#include <span>
#include <utility>
#include <vector>

namespace tandrel::json {

namespace {

// Below this many members a repeated key is looked for by a plain scan: cheaper than a hash.
constexpr std::size_t scannedMembers = 32;

using Member = std::pair<std::string, Json>;
using Members = std::span<Member>;
using Entries = Json::object_t::Container;

void appendScanned(Members members, Entries& entries)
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

void appendHashed(Members members, Entries& entries)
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

// Builds the document from the parser's events. The members of every open object wait on one
// stack, and the elements of every open array on another; a container takes its own from the top
// when it closes. So the stacks grow once to the document's widest point and no container
// allocates while it fills, and the ordered object is made once its size is known (its keys are
// const: growing it member by member would copy every key at each reallocation).
class DocumentBuilder {
public:
    DocumentBuilder(DocumentRead& read, int maxDepth) : m_read(read), m_maxDepth(maxDepth) {}

    bool null() { return add(Json(nullptr)); }
    bool boolean(bool value) { return add(Json(value)); }
    bool number_integer(Json::number_integer_t value) { return add(Json(value)); }
    bool number_unsigned(Json::number_unsigned_t value) { return add(Json(value)); }
    bool number_float(Json::number_float_t value, const std::string&) { return add(Json(value)); }
    // The parser clears its text buffer before the next token, so the text can be taken.
    bool string(std::string& value) { return add(Json(std::move(value))); }
    bool binary(Json::binary_t& value) { return add(Json::binary(std::move(value))); }

    bool start_object(std::size_t) { return open(true, m_members.size()); }
    // The member waits with a null value; the value that follows replaces it.
    bool key(std::string& key)
    {
        m_members.emplace_back(std::move(key), Json());
        return true;
    }
    bool end_object()
    {
        const std::size_t start = m_open.back().start;
        m_open.pop_back();
        const Members members(m_members.data() + start, m_members.size() - start);
        Json object = Json::object();
        auto& entries = static_cast<Entries&>(object.get_ref<Json::object_t&>());
        entries.reserve(members.size());
        if (members.size() <= scannedMembers)
            appendScanned(members, entries);
        else
            appendHashed(members, entries);
        m_members.erase(m_members.begin() + static_cast<std::ptrdiff_t>(start), m_members.end());
        return add(std::move(object));
    }

    bool start_array(std::size_t) { return open(false, m_elements.size()); }
    bool end_array()
    {
        const auto start = m_elements.begin() + static_cast<std::ptrdiff_t>(m_open.back().start);
        m_open.pop_back();
        Json::array_t elements(std::make_move_iterator(start), std::make_move_iterator(m_elements.end()));
        m_elements.erase(start, m_elements.end());
        return add(Json(std::move(elements)));
    }

    template <class Exception>
    bool parse_error(std::size_t, const std::string&, const Exception& error)
    {
        m_read.failure = DocumentRead::Failure::notJson;
        m_read.problem = error.what();
        return false;
    }

private:
    struct Open {
        bool isObject;
        std::size_t start; // where its members or elements begin on their stack
    };

    bool open(bool isObject, std::size_t start)
    {
        if (static_cast<int>(m_open.size()) >= m_maxDepth) {
            m_read.failure = DocumentRead::Failure::tooDeep;
            return false;
        }
        m_open.push_back(Open{isObject, start});
        return true;
    }

    bool add(Json&& value)
    {
        if (m_open.empty())
            m_read.value = std::move(value);
        else if (m_open.back().isObject)
            m_members.back().second = std::move(value);
        else
            m_elements.push_back(std::move(value));
        return true;
    }

    DocumentRead& m_read;
    int m_maxDepth;
    std::vector<Open> m_open;
    std::vector<Member> m_members;
    Json::array_t m_elements;
};

} // namespace

DocumentRead readDocument(std::string_view text, int maxDepth)
{
    DocumentRead read;
    DocumentBuilder builder(read, maxDepth);
    if (!Json::sax_parse(text.data(), text.data() + text.size(), &builder)) {
        if (read.failure == DocumentRead::Failure::none) {
            read.failure = DocumentRead::Failure::notJson;
            read.problem = "the parser stopped without a reason";
        }
        read.value = Json();
    }
    return read;
}

} // namespace tandrel::json
