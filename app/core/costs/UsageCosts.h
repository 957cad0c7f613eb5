/*
 * Defines the records the costs module fills and the session pass stores as JSON. UsageCosts holds
 * the rounded totals and optional input and output details. Each detail record splits its side
 * into text and audio. Only the input side fills the cached fields. Each struct lists its members
 * with a camelCase name and a snake_case JSON key.
 */
#pragma once

#include "api/entity/EntityRecord.h"

#include <optional>

namespace tandrel {

// What the cached input tokens cost, by kind.
struct CachedCostDetails {
    double textCost = 0;
    double audioCost = 0;

    static constexpr auto jsonFields()
    {
        return std::tuple{entityField("textCost", "text_cost", &CachedCostDetails::textCost),
                          entityField("audioCost", "audio_cost", &CachedCostDetails::audioCost)};
    }
    TANDREL_ENTITY(CachedCostDetails)
};

// One side (input or output) of a response's cost by kind of token.
struct UsageCostDetails {
    double textCost = 0;
    double audioCost = 0;
    // Set only on the input side, and only when the usage had cached-token details. It is never
    // part of inputCost.
    std::optional<double> cachedCost;
    std::optional<CachedCostDetails> cachedCostDetails;

    static constexpr auto jsonFields()
    {
        using R = UsageCostDetails;
        return std::tuple{entityField("textCost", "text_cost", &R::textCost),
                          entityField("audioCost", "audio_cost", &R::audioCost),
                          entityField("cachedCost", "cached_cost", &R::cachedCost),
                          entityField("cachedCostDetails", "cached_cost_details", &R::cachedCostDetails)};
    }
    TANDREL_ENTITY(UsageCostDetails)
};

// The priced usage of one realtime response, as the session pass records it.
struct UsageCosts {
    double totalCost = 0;
    double inputCost = 0;
    double outputCost = 0;
    // Absent when the usage had no input token details; inputCost then stays 0.
    std::optional<UsageCostDetails> inputCostDetails;
    std::optional<UsageCostDetails> outputCostDetails;

    static constexpr auto jsonFields()
    {
        using R = UsageCosts;
        return std::tuple{entityField("totalCost", "total_cost", &R::totalCost),
                          entityField("inputCost", "input_cost", &R::inputCost),
                          entityField("outputCost", "output_cost", &R::outputCost),
                          entityField("inputCostDetails", "input_cost_details", &R::inputCostDetails),
                          entityField("outputCostDetails", "output_cost_details", &R::outputCostDetails)};
    }
    TANDREL_ENTITY(UsageCosts)
};

} // namespace tandrel
