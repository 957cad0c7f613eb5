#pragma once

#include "SimAnswer.h"
#include "SimJson.h"

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tandrel::dawsim {

// Long tasks under way: each answers the task-status polls from its schedule, in order, and
// repeats its last answer once the schedule runs out.
class TaskTable {
public:
    // Returns the task's id: the given one, or a new "task-<n>" when it is empty.
    std::string start(std::string taskId, std::vector<SimAnswer> polls);
    // The next answer for the task; nothing for an unknown id.
    std::optional<SimAnswer> poll(const std::string& taskId);

    Json toJson() const;

private:
    struct Task {
        std::deque<SimAnswer> polls;
        int pollCount = 0;
    };

    std::map<std::string, Task> m_tasks;
    std::uint64_t m_nextId = 1;
};

} // namespace tandrel::dawsim
