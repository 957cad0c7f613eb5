#pragma once

#include "daw/values/PluginCategory.h"

#include <utility>
#include <variant>

namespace tandrel {

// A reference to a plug-in to insert. The family is closed; its one member today is "any plug-in
// of this category". Dispatch with when(), which takes one handler per member.
class Plugin {
public:
    struct OfCategory {
        PluginCategory value;
        bool operator==(const OfCategory&) const = default;
    };

    static Plugin ofCategory(PluginCategory category) { return Plugin(OfCategory{category}); }

    // Calls onCategory with the category and returns what it returns.
    template <class OnCategory>
    decltype(auto) when(OnCategory&& onCategory) const
    {
        return std::visit([&](const OfCategory& member) -> decltype(auto) { return onCategory(member.value); },
                          member_);
    }

    bool operator==(const Plugin&) const = default;

private:
    explicit Plugin(OfCategory member) : member_(member) {}

    std::variant<OfCategory> member_;
};

} // namespace tandrel
