#pragma once

#include "core/json/Json.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <string>
#include <vector>

namespace tandrel {

class CommandBase;
class DAWFacade;

// Turns an operation data map ({"operationType": "track", "action": "update", ...}) into one
// ready-to-run command bound to the facade. It only builds: nothing is sent to the DAW, except
// that the track preset rows read the session's track list while building.
class CommandFactory {
public:
    // The command of the first matching row, or null when no row matches (logged). A required
    // argument that is missing or of the wrong type, or a root that is no object, raises a
    // FormatError; the explicit refusals of a row raise an ArgumentError.
    static QCoro::Task<std::unique_ptr<CommandBase>> createCommand(Json data, std::shared_ptr<DAWFacade> facade);

    // "trackNames" when it is a list (of texts only); otherwise "name" as a one-element list when
    // it is present and not null; otherwise no names.
    static std::vector<std::string> _getTrackNames(const Json& data);
};

} // namespace tandrel
