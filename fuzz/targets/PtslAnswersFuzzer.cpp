// The PTSL answers the Pro Tools facade decodes. The facade runs unchanged over the real bridge
// (PTSLImpl), whose native library is played by this program: dlopen("") gives the program
// itself, where the bridge's C functions below hand out the answers the input describes.
//
// Input: one byte picking the facade operation, then the answers in the order the requests are
// sent, separated by 0x1E. One answer is "status|progress|task id|error|body" (status and
// progress in decimal; an empty text is a null pointer; the body runs to the end of the
// answer); a lone "!" is a null record. Once the answers run out every request fails.

#include "FuzzSupport.h"

#include "protools/facade/ProToolsFacade.h"
#include "protools/ptsl/PTSL.h"
#include "protools/ptsl/PTSLImpl.h"
#include "protools/runner/ProToolsCommandRunner.h"

#include "support/TestSupport.h"

#include "ptsl_api.h"

#include <cstring>
#include <deque>
#include <functional>
#include <vector>

using namespace tandrel;

namespace {

struct Answer {
    bool nullRecord = false;
    std::int32_t status = 3;
    std::int32_t progress = 100;
    std::string taskId;
    std::string error;
    std::string body;
};

std::deque<Answer> g_answers;

std::int32_t decimal(std::string_view text, std::int32_t fallback)
{
    if (text.empty())
        return fallback;
    const bool negative = text.front() == '-';
    if (negative)
        text.remove_prefix(1);
    std::int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return fallback;
        value = (value * 10 + (c - '0')) % (std::int64_t{1} << 32);
    }
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(negative ? -value : value));
}

std::string_view nextPart(std::string_view& rest)
{
    const auto at = rest.find('|');
    const auto part = rest.substr(0, at);
    rest = at == std::string_view::npos ? std::string_view{} : rest.substr(at + 1);
    return part;
}

Answer readAnswer(std::string_view text)
{
    Answer answer;
    if (text == "!") {
        answer.nullRecord = true;
        return answer;
    }
    answer.status = decimal(nextPart(text), 3);
    answer.progress = decimal(nextPart(text), 100);
    answer.taskId = std::string(nextPart(text));
    answer.error = std::string(nextPart(text));
    answer.body = std::string(text);
    return answer;
}

char* copyOrNull(const std::string& text)
{
    return text.empty() ? nullptr : strdup(text.c_str());
}

using Facade = ProToolsFacade;
using Operation = std::function<void(Facade&)>;

// Runs one facade operation to its end; only its value's texts are looked at.
template <class T>
void finish(QCoro::Task<CommandResult<T>> task)
{
    fuzz::refusalsAllowed([&] {
        const auto result = test::run(std::move(task));
        (void)result.error();
    });
}

TimelineLocation locationOf(int kind)
{
    switch (kind % 3) {
    case 0: return TimelineLocation::fromMinutesSeconds(0, 30, 0);
    case 1: return TimelineLocation::fromBarBeat(5, 1, 0);
    default: return TimelineLocation::fromSample(48000);
    }
}

const std::vector<Operation>& operations()
{
    static const std::vector<Operation> all = [] {
        std::vector<Operation> list{
            [](Facade& f) { finish(f.registerConnection({})); },
            [](Facade& f) { finish(f.isHostReady({})); },
            [](Facade& f) { finish(f.getSessionName({})); },
            [](Facade& f) { finish(f.getSessionPath({})); },
            [](Facade& f) { finish(f.getSessionAudioFormat({})); },
            [](Facade& f) { finish(f.getSessionSampleRate({})); },
            [](Facade& f) { finish(f.getSessionBitDepth({})); },
            [](Facade& f) { finish(f.getFileLocations(std::nullopt, std::nullopt, std::nullopt, {})); },
            [](Facade& f) { finish(f.getTransportState({})); },
            [](Facade& f) { finish(f.getPlaybackMode({})); },
            [](Facade& f) { finish(f.getRecordMode({})); },
            [](Facade& f) { finish(f.getMarkers({})); },
            [](Facade& f) { finish(f.getTracks({})); },
            [](Facade& f) { finish(f.getClipList(std::nullopt, std::nullopt, {})); },
            [](Facade& f) { finish(f.getEditMode({})); },
            [](Facade& f) { finish(f.getEditTool({})); },
            [](Facade& f) { finish(f.getEditModeOptions({})); },
            [](Facade& f) { finish(f.setEditModeOption(EditModeOption::layeredEditing, true, {})); },
            [](Facade& f) { finish(f.getMonitorOutputPath({})); },
            [](Facade& f) { finish(f.muteTracks({"Vox"}, true, {})); },
            [](Facade& f) { finish(f.bounceTrack("Vox", TrackBounceParams{}, {})); },
        };
        // The selection is read in each kind, and read-changed-written by the four edits.
        for (int kind = 0; kind < 3; ++kind) {
            const auto type = locationOf(kind).type();
            list.push_back([type](Facade& f) { finish(f.getTimelineSelection(type, {})); });
            list.push_back([kind](Facade& f) { finish(f.setTimelineStartLocation(locationOf(kind), {})); });
            list.push_back([kind](Facade& f) { finish(f.setTimelineEndLocation(locationOf(kind), {})); });
            list.push_back([kind](Facade& f) { finish(f.setPreRollDuration(locationOf(kind), {})); });
            list.push_back([kind](Facade& f) { finish(f.setPostRollDuration(locationOf(kind), {})); });
        }
        return list;
    }();
    return all;
}

class NoSettings : public DawAppSettingsProvider {
public:
    QCoro::Task<std::string> getSessionLocationPath() override { co_return std::string("/tmp"); }
};

} // namespace

// ---- the native bridge, as the program's own exported symbols ----
extern "C" {

PTSL_RC init_ptsl(void)
{
    return PTSL_RC_SUCCESS;
}

PTSL_Response* send_request(uint32_t command_id, const char*)
{
    Answer answer;
    if (g_answers.empty()) {
        answer.status = 4;
        answer.error = "{\"error\":\"no answer left\"}";
    } else {
        answer = std::move(g_answers.front());
        g_answers.pop_front();
    }
    if (answer.nullRecord)
        return nullptr;
    auto* record = static_cast<PTSL_Response*>(std::calloc(1, sizeof(PTSL_Response)));
    record->task_id = copyOrNull(answer.taskId);
    record->command_id = static_cast<std::int32_t>(command_id);
    record->status = answer.status;
    record->progress = answer.progress;
    record->response_body_json = copyOrNull(answer.body);
    record->response_error_json = copyOrNull(answer.error);
    return record;
}

void free_response(PTSL_Response* response)
{
    if (!response)
        return;
    std::free(response->task_id);
    std::free(response->response_body_json);
    std::free(response->response_error_json);
    std::free(response);
}

char* get_session_id(void)
{
    return strdup("fuzz-session");
}

} // extern "C"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::startQt();
    static ptsl::PTSLImpl bridge(std::string{});
    if (!bridge.init()) {
        std::fprintf(stderr, "The program's own bridge functions were not found\n");
        std::abort();
    }
    ptsl::PTSL::setInstanceForTesting(&bridge);
    // Task polling without waiting; a task that never ends stops when the answers run out.
    ProToolsCommandRunner::setTimings({.pollInterval = std::chrono::milliseconds(0),
                                       .pollLimit = std::chrono::microseconds(2'000'000),
                                       .scriptTimeout = std::chrono::milliseconds(1000)});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    static ProToolsFacade facade(std::make_shared<NoSettings>());
    const auto& all = operations();
    const auto& operation = all[data[0] % all.size()];

    g_answers.clear();
    std::string_view rest = fuzz::textOf(data + 1, size - 1);
    while (!rest.empty() && g_answers.size() < 16) {
        const auto at = rest.find('\x1e');
        g_answers.push_back(readAnswer(rest.substr(0, at)));
        rest = at == std::string_view::npos ? std::string_view{} : rest.substr(at + 1);
    }
    operation(facade);
    return 0;
}
