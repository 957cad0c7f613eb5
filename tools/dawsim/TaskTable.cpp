/*
 * Keeps a poll schedule per task id and hands out its answers front to back, never removing the
 * last one, so that answer repeats.
 */
#include "TaskTable.h"

#include <utility>

namespace tandrel::dawsim {

std::string TaskTable::start(std::string taskId, std::vector<SimAnswer> polls)
{
    // The counter advances only when an id is generated. A given id that already exists replaces
    // its task and resets its poll count.
    if (taskId.empty())
        taskId = "task-" + std::to_string(m_nextId++);
    Task task;
    for (auto& poll : polls) {
        poll.polls.clear(); // a poll does not start a task of its own
        task.polls.push_back(std::move(poll));
    }
    m_tasks[taskId] = std::move(task);
    return taskId;
}

std::optional<SimAnswer> TaskTable::poll(const std::string& taskId)
{
    const auto it = m_tasks.find(taskId);
    if (it == m_tasks.end() || it->second.polls.empty())
        return std::nullopt;
    Task& task = it->second;
    ++task.pollCount;
    SimAnswer answer = task.polls.front();
    if (task.polls.size() > 1)
        task.polls.pop_front();
    // Each answer is stamped with the task's id unless its schedule set one.
    if (answer.taskId.empty())
        answer.taskId = taskId;
    return answer;
}

Json TaskTable::toJson() const
{
    Json tasks = Json::array();
    for (const auto& [id, task] : m_tasks)
        tasks.push_back({{"task_id", id},
                         {"polls_answered", task.pollCount},
                         {"polls_left", task.polls.size()},
                         {"next_status", task.polls.empty() ? 0 : task.polls.front().status}});
    return tasks;
}

} // namespace tandrel::dawsim
