/*
 * Holds one model's token prices, one field per token kind and direction. It lists each member for
 * the entity machinery.
 */
#pragma once

#include "api/entity/EntityRecord.h"

namespace tandrel {

// Prices of one model, per one million tokens.
struct ModelCosts {
    double textInput = 0;
    double textOutput = 0;
    double audioInput = 0;
    double audioOutput = 0;
    double cachedTextInput = 0;
    double cachedAudioInput = 0;
    // Listed with the prices but never charged: the service does not cache output.
    double cachedAudioOutput = 0;
    double cachedTextOutput = 0;

    // Each member is given with its camelCase name and its JSON key. In the key, "cached" comes
    // after the kind ("text_cached_input"), while the member names put it first; keep the pairs
    // matched when adding a price.
    static constexpr auto jsonFields()
    {
        using R = ModelCosts;
        return std::tuple{entityField("textInput", "text_input", &R::textInput),
                          entityField("textOutput", "text_output", &R::textOutput),
                          entityField("audioInput", "audio_input", &R::audioInput),
                          entityField("audioOutput", "audio_output", &R::audioOutput),
                          entityField("cachedTextInput", "text_cached_input", &R::cachedTextInput),
                          entityField("cachedAudioInput", "audio_cached_input", &R::cachedAudioInput),
                          entityField("cachedAudioOutput", "audio_cached_output", &R::cachedAudioOutput),
                          entityField("cachedTextOutput", "text_cached_output", &R::cachedTextOutput)};
    }
    TANDREL_ENTITY(ModelCosts)
};

} // namespace tandrel
