#pragma once

#include "LoggedCalls.h"
#include "ScriptAnswer.h"
#include "SimAnswer.h"

#include "dawsim_control.pb.h"

#include <grpcpp/support/status.h>

namespace tandrel::dawsim {

// Conversions between the control messages and our plain values, for both ends of the wire.
SimAnswer fromWire(const wire::Answer& wire);
void toWire(const SimAnswer& answer, wire::Answer* wire);

ScriptAnswer fromWire(const wire::ScriptAnswer& wire);
void toWire(const ScriptAnswer& answer, wire::ScriptAnswer* wire);

LoggedRequest fromWire(const wire::LoggedRequest& wire);
void toWire(const LoggedRequest& request, wire::LoggedRequest* wire);

LoggedScript fromWire(const wire::LoggedScript& wire);
void toWire(const LoggedScript& script, wire::LoggedScript* wire);

// What a call gets whose answer was still being delayed when the simulator began to stop.
grpc::Status shuttingDown();

} // namespace tandrel::dawsim
