/*
 * Serves model prices from a fixed table compiled into the program. A lookup compares the exact
 * model name with each entry in turn.
 */
#include "ModelCostsDatasource.h"

#include <array>
#include <utility>

namespace tandrel {

namespace {

struct PriceEntry {
    std::string_view model;
    ModelCosts costs;
};

// Published list prices in dollars per million tokens.
constexpr std::array priceTable{
    PriceEntry{"gpt-4o-realtime-preview", {5.0, 20.0, 100.0, 200.0, 2.5, 50.0, 0.0, 0.0}},
    PriceEntry{ModelCostsDatasource::defaultModelName, {0.15, 0.6, 10.0, 20.0, 0.075, 5.0, 0.0, 0.0}},
};

// Names must match exactly, case included; no prefix or alias matching is done.
std::optional<ModelCosts> lookUp(std::string_view name)
{
    for (const auto& entry : priceTable)
        if (entry.model == name)
            return entry.costs;
    return std::nullopt;
}

} // namespace

QCoro::Task<std::optional<ModelCosts>> ModelCostsDatasource::getModelCostsByName(std::string name) const
{
    co_return lookUp(name);
}

ModelCosts ModelCostsDatasource::getDefaultModelCosts() const
{
    // Safe to dereference only while the table keeps an entry under defaultModelName.
    return *lookUp(defaultModelName);
}

} // namespace tandrel
