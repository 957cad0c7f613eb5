#pragma once

#include <chrono>
#include <string>

namespace tandrel::agents {

// The local time as "yyyy-MM-dd-HH-mm-ss": the stamp of saved files and records.
std::string localTimeText(std::chrono::system_clock::time_point time);

} // namespace tandrel::agents
