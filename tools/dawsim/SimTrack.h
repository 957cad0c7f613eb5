#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace tandrel::dawsim {

// One insert slot (A to J); an empty plug-in name is a free slot.
struct SimInsert {
    std::string plugin;     // "D-Verb"
    std::string pluginPath; // "Reverb > D-Verb"
    std::string preset;

    bool empty() const { return plugin.empty(); }
    bool operator==(const SimInsert&) const = default;
};

// One send: the bus it feeds and its level in dB.
struct SimSend {
    std::int64_t bus = 0;
    double level = 0.0;

    bool operator==(const SimSend&) const = default;
};

// One track of the simulated session. Type, format and timebase are PTSL names.
struct SimTrack {
    static constexpr std::size_t insertCount = 10;
    static constexpr std::size_t maxPlaylists = 32;

    std::string id;
    std::string name;
    std::string type = "TT_Audio";
    std::string format = "TF_Mono";
    std::string timebase = "TTB_Samples";
    std::string parentFolderId; // empty: at the top level
    std::string color;

    bool muted = false;
    bool soloed = false;
    bool soloSafe = false;
    bool recordEnabled = false;
    bool recordSafe = false;
    bool selected = false;
    bool hidden = false;
    bool inactive = false;
    bool frozen = false;
    bool inputMonitor = false;
    bool open = false;

    double volume = 0.0;          // dB
    std::vector<std::int64_t> pan{0}; // one position for mono, left and right for stereo
    std::string input;
    std::string output = "Out 1-2";
    std::vector<std::string> playlists;
    std::string playlist;         // the current one
    std::array<SimInsert, insertCount> inserts;
    std::map<std::int64_t, SimSend> sends; // by send position
    std::string trackPreset;
    bool isClickTrack = false;

    bool isFolder() const { return type == "TT_BasicFolder" || type == "TT_RoutingFolder"; }
    bool operator==(const SimTrack&) const = default;
};

} // namespace tandrel::dawsim
