#include "core/json/JsonDocumentReader.h"

#include "core/json/JsonMembers.h"

#include <iterator>
#include <span>
#include <utility>
#include <vector>

namespace tandrel::json {

namespace {

using Members = std::span<Member>;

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
        Json object = objectOfMembers(Members(m_members.data() + start, m_members.size() - start));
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
