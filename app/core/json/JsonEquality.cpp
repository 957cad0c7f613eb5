#include "JsonEquality.h"

#include "core/json/KeyedHash.h"

#include <cmath>
#include <cstdint>
#include <string_view>
#include <unordered_map>

namespace tandrel::json {

namespace {

// Exact, also past 2^53 where a double loses digits: 9007199254740993 is not 9007199254740992.0.
bool numbersEqual(const Json& a, const Json& b)
{
    if (!a.is_number_float() && !b.is_number_float())
        return a == b;
    if (a.is_number_float() && b.is_number_float()) {
        const double x = a.get<double>();
        const double y = b.get<double>();
        return x == y || (std::isnan(x) && std::isnan(y));
    }
    const Json& real = a.is_number_float() ? a : b;
    const Json& whole = a.is_number_float() ? b : a;
    const double d = real.get<double>();
    if (!std::isfinite(d) || d != std::trunc(d))
        return false;
    if (whole.is_number_unsigned())
        return d >= 0.0 && d < 18446744073709551616.0
               && static_cast<std::uint64_t>(d) == whole.get<std::uint64_t>();
    return d >= -9223372036854775808.0 && d < 9223372036854775808.0
           && static_cast<std::int64_t>(d) == whole.get<std::int64_t>();
}

} // namespace

bool deepEquals(const Json& a, const Json& b)
{
    if (a.is_number() && b.is_number())
        return numbersEqual(a, b);
    if (a.type() != b.type())
        return false;
    if (a.is_object()) {
        if (a.size() != b.size())
            return false;
        // Members in the same order are matched by place. Past the first difference of order the
        // rest of b is looked up through a hash: a lookup in an ordered object is linear, and one
        // per member made a large object's comparison quadratic.
        const auto& left = a.get_ref<const Json::object_t&>();
        const auto& right = b.get_ref<const Json::object_t&>();
        auto l = left.begin();
        auto r = right.begin();
        for (; l != left.end() && l->first == r->first; ++l, ++r)
            if (!deepEquals(l->second, r->second))
                return false;
        if (l == left.end())
            return true;
        std::unordered_map<std::string_view, const Json*, KeyedStringHash> rest;
        rest.reserve(static_cast<std::size_t>(right.end() - r));
        for (; r != right.end(); ++r)
            rest.emplace(r->first, &r->second);
        for (; l != left.end(); ++l) {
            const auto other = rest.find(l->first);
            if (other == rest.end() || !deepEquals(l->second, *other->second))
                return false;
        }
        return true;
    }
    if (a.is_array()) {
        if (a.size() != b.size())
            return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (!deepEquals(a[i], b[i]))
                return false;
        return true;
    }
    return a == b;
}

} // namespace tandrel::json
