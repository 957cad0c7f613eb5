/*
 * Records every request, then raises the failWith text if set, or else takes the next queued
 * answer, keeping it so it repeats once the queue empties, and stamps the request's command id on
 * a copy. Construction registers the fake as the PTSL instance, and destroying any fake clears
 * that registration.
 */
#include "FakePtsl.h"

#include "core/errors/AppError.h"

namespace tandrel::test {

FakePtsl::FakePtsl()
{
    ptsl::PTSL::setInstanceForTesting(this);
}

FakePtsl::~FakePtsl()
{
    ptsl::PTSL::setInstanceForTesting(nullptr);
}

ptsl::PTSLCommandResponse FakePtsl::sendRequest(std::int32_t commandId, const std::string& requestBody)
{
    m_requests.emplace_back(commandId, requestBody);
    // The request is logged before the failure check, so failed sends still appear in requests().
    if (m_failure)
        throw StateError(*m_failure);
    if (!m_answers.empty()) {
        m_last = m_answers.front();
        m_answers.pop_front();
    }
    if (!m_last)
        throw StateError("FakePtsl has no answer");
    auto response = *m_last;
    response.commandId = commandId;
    return response;
}

ptsl::PTSLCommandResponse ptslAnswer(ptsl::CommandStatusType status, std::int32_t progress, std::string taskId,
                                     std::string body, std::string error)
{
    ptsl::PTSLCommandResponse response;
    response.status = status;
    response.progress = progress;
    response.taskId = std::move(taskId);
    response.responseBodyJson = std::move(body);
    response.responseErrorJson = std::move(error);
    return response;
}

} // namespace tandrel::test
