#pragma once

#include "core/costs/ModelCosts.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <string>
#include <string_view>

namespace tandrel {

// The built-in price table of the realtime models.
class ModelCostsDatasource {
public:
    static constexpr std::string_view defaultModelName = "gpt-4o-mini-realtime-preview";

    // Nothing for a model the table does not list.
    QCoro::Task<std::optional<ModelCosts>> getModelCostsByName(std::string name) const;
    ModelCosts getDefaultModelCosts() const;
};

} // namespace tandrel
