#pragma once

#include <cstdint>
#include <string>

#include "Trace.h"
#include "TraceScope.h"

// The trace scopes of the command handler; every line of the handler belongs to one of them.
TraceScope& connectionScope();    // connection requests, disconnects, removal of controllers
TraceScope& controlScope();       // control-socket traffic and the control commands
TraceScope& descriptorScope();    // descriptor commands and their answers
TraceScope& networkScope();       // network events
TraceScope& openScope();          // opening and closing command units
TraceScope& registrationScope();  // registration of kinds of command unit and of sockets
TraceScope& timerScope();         // the heartbeat and configuration-change timers

// "TavokCmdDsc, CU_DESC response from node N, cid C" and what follows: the trace of an answer to a
// descriptor request that another node served.
void traceCuDescResponse(unsigned node, int32_t cid, const std::string& rest);
