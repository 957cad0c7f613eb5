#pragma once

#include "protools/ptsl/PTSL.h"

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tandrel::test {

// A scripted PTSL bridge: answers requests from a queue, then repeats the last answer.
class FakePtsl : public ptsl::PTSL {
public:
    FakePtsl();
    ~FakePtsl() override;

    bool init() override { return true; }
    ptsl::PTSLCommandResponse sendRequest(std::int32_t commandId, const std::string& requestBody) override;
    std::string getSessionId() override { return "fake-session"; }

    void answer(ptsl::PTSLCommandResponse response) { m_answers.push_back(std::move(response)); }
    // Every send raises this text from now on.
    void failWith(std::string message) { m_failure = std::move(message); }

    const std::vector<std::pair<std::int32_t, std::string>>& requests() const { return m_requests; }

private:
    std::deque<ptsl::PTSLCommandResponse> m_answers;
    std::optional<ptsl::PTSLCommandResponse> m_last;
    std::optional<std::string> m_failure;
    std::vector<std::pair<std::int32_t, std::string>> m_requests;
};

ptsl::PTSLCommandResponse ptslAnswer(ptsl::CommandStatusType status, std::int32_t progress,
                                     std::string taskId = {}, std::string body = {}, std::string error = {});

} // namespace tandrel::test
