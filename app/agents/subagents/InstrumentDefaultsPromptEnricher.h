#pragma once

#include <string>
#include <vector>

namespace tandrel::agents {

// One instrument the track and sound agents know defaults for.
struct InstrumentDefaults {
    std::string name;
    std::vector<std::string> aliasNames;
    std::string audioTrack;
    std::string instrumentTrack;
    std::string defaultTrackType;
    std::string presetSound;
};

// Appends the defaults of every instrument the prompt names, so the agent makes tracks the way a
// studio would without asking.
class InstrumentDefaultsPromptEnricher {
public:
    // The hundred rows, in the order the matches are listed.
    static const std::vector<InstrumentDefaults>& table();

    // A plain case-blind substring test over the whole text: short aliases match inside longer
    // words too, which errs on the side of telling the model more.
    std::string enrich(const std::string& prompt) const;
};

} // namespace tandrel::agents
