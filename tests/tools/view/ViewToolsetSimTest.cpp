// The view agent's zoom tools on the simulator.

#include "tools/common/ToolRow.h"
#include "tools/common/ToolsetSimTest.h"

#include "tools/configs/DomainAgentConfigs.h"

namespace tandrel::test {
namespace {

using tools::ViewAgentModuleConfig;

// Unlike the rows in the other tool tests, each row here starts from a fresh simulator and
// session, and builds its own view agent config.
class ViewToolsetSimTest : public ToolsetSimTest {
protected:
    void runRows(const std::vector<ToolRow>& rows)
    {
        for (const auto& row : rows) {
            SCOPED_TRACE(row.label);
            // Reset and a new session come first, so zoom changes and injected answers from one
            // row never reach the next.
            sim().reset();
            createSession();
            // The zoom level is saved before the call so that moved() reports only what this row's
            // call changed.
            m_zoomBefore = zoom();
            row.before();
            // A new config is built from the borrowed facade for each row, after the reset, so it
            // runs against the session just created.
            const auto config = ViewAgentModuleConfig::_createViewAgent(borrowed());
            const auto result = call(config, row.tool, row.arguments);
            expectRow(row, result);
            row.after();
        }
    }

    Json zoom() { return fullState().at("session").at("open").at("zoom"); }

    // How far each dimension moved during the call.
    std::pair<std::int64_t, std::int64_t> moved()
    {
        // Takes the current zoom minus the saved level. For example, zooming out three vertical
        // steps gives {0, -3}: zooming out lowers the value.
        const Json now = zoom();
        return {now.at("horizontal").get<std::int64_t>() - m_zoomBefore.at("horizontal").get<std::int64_t>(),
                now.at("vertical").get<std::int64_t>() - m_zoomBefore.at("vertical").get<std::int64_t>()};
    }

    // Set again at the start of every row; moved() is only meaningful after runRows has set it.
    Json m_zoomBefore;
};

// The data the zoom tools answer with: an overall success flag and the step counts per dimension.
Json zoomData(bool success, int horizontal, int vertical)
{
    return Json{{"success", success}, {"horizontal", horizontal}, {"vertical", vertical}};
}

TEST_F(ViewToolsetSimTest, Zoom)
{
    // Queues one failing horizontal zoom answer. In the row that uses it, the vertical zoom still
    // runs and its two steps are counted.
    const auto horizontalFails = [] {
        sim().injectScript("ChangeTimelineZoom", {dawsim::ScriptAnswer{1, "", "zoom refused\n", 0}});
    };
    // A call without steps makes three horizontal steps. When both counts are zero, the tool
    // answers success with no DAW call.
    runRows({
        {.label = "without steps: three horizontal steps in",
         .tool = "zoomIn",
         .message = "Zoom in completed: Horizontal zoom in: 3 steps",
         .data = zoomData(true, 3, 0),
         .commands = std::vector<std::string>{"ZoomInTimelineCommand"},
         .after = [this] { EXPECT_EQ(moved(), (std::pair<std::int64_t, std::int64_t>{3, 0})); }},
        {.label = "only vertical steps out",
         .tool = "zoomOut",
         .arguments = {{"steps", {0, 3}}},
         .message = "Zoom out completed: Vertical zoom out: 3 steps",
         .data = zoomData(true, 0, 3),
         .commands = std::vector<std::string>{"ZoomOutTimelineCommand"},
         .after = [this] { EXPECT_EQ(moved(), (std::pair<std::int64_t, std::int64_t>{0, -3})); }},
        {.label = "no steps at all makes no call",
         .tool = "zoomIn",
         .arguments = {{"steps", {0, 0}}},
         .message = "Zoom in completed: No zoom performed",
         .data = zoomData(true, 0, 0),
         .noDawCall = true},
        {.label = "horizontal failing, vertical still made",
         .tool = "zoomIn",
         .arguments = {{"steps", {2, 2}}},
         .before = horizontalFails,
         .success = false,
         .message = "Zoom in failed: Horizontal zoom failed, Vertical zoom in: 2 steps",
         .data = zoomData(false, 2, 2),
         .commands = std::vector<std::string>{"ZoomInTimelineCommand", "ZoomInTimelineCommand"},
         .after = [this] { EXPECT_EQ(moved(), (std::pair<std::int64_t, std::int64_t>{0, 2})); }},
        {.label = "one element is not a pair",
         .tool = "zoomOut",
         .arguments = {{"steps", {4}}},
         .success = false,
         .message = "Error performing zoom out: *",
         .data = Json{{"success", false}, {"result", nullptr}},
         .noDawCall = true},
        {.label = "three elements are not a pair either",
         .tool = "zoomOut",
         .arguments = {{"steps", {1, 1, 1}}},
         .success = false,
         .message = "Error performing zoom out: *",
         .noDawCall = true},
        {.label = "steps that are not a list",
         .tool = "zoomIn",
         .arguments = {{"steps", "lots"}},
         .success = false,
         .message = "Error performing zoom in: *",
         .noDawCall = true},
        {.label = "a step that is not an integer",
         .tool = "zoomIn",
         .arguments = {{"steps", {1.5, 0}}},
         .success = false,
         .message = "Error performing zoom in: *",
         .noDawCall = true},
    });
}

} // namespace
} // namespace tandrel::test
