/*
 * Costs repository double: each usage report is appended, with all its arguments, to `reports`.
 * When `failure` is set, the call throws AppError with that text and records nothing.
 * `sequenceNumbers` lists the recorded reports' sequence numbers in the order they arrived.
 */
#pragma once

#include "core/costs/CostsRepository.h"
#include "core/errors/AppError.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tandrel::test {

// Records each usage report. The real one never fails; `failure` lets a test check that the
// caller survives one that does.
class RecordingCostsRepository : public CostsRepository {
public:
    struct Report {
        OpenAiUsage usage;
        std::string modelName;
        std::string responseId;
        std::string realtimeSessionId;
        std::int64_t sequenceNo;
    };

    QCoro::Task<void> onUsageDataAvailable(OpenAiUsage usage, std::string modelName, std::string responseId,
                                           std::string realtimeSessionId, std::int64_t sequenceNo) override
    {
        // The check comes before the push, so a failed report leaves `reports` unchanged.
        if (failure)
            throw AppError(*failure);
        reports.push_back({std::move(usage), std::move(modelName), std::move(responseId),
                           std::move(realtimeSessionId), sequenceNo});
        co_return;
    }

    // Duplicates and gaps are kept as they came: reports numbered 1, 2, 2 give {1, 2, 2}.
    std::vector<std::int64_t> sequenceNumbers() const
    {
        std::vector<std::int64_t> numbers;
        for (const auto& report : reports)
            numbers.push_back(report.sequenceNo);
        return numbers;
    }

    std::optional<std::string> failure;
    std::vector<Report> reports;
};

} // namespace tandrel::test
