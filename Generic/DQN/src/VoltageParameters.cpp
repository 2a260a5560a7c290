/*
 * Describes four parameters that take 0 or 1 as constant tables, hands them to ParameterHandler in
 * one call and takes them back in another. Each has a set command, a query command whose token is
 * one higher, and a default. Two are registered under the caller's name and two under a fixed one,
 * so both calls have to name the same owners.
 */
#include "VoltageParameters.h"

#include "ParameterDescription.h"
#include "ParameterHandler.h"

namespace
{
constexpr uint32_t SETTING = 0x8;
constexpr uint32_t SETPOINT = 0x4;
constexpr uint32_t QUERY = 0x1;
constexpr const char* EVENTS = "EventController";

using Description = ParameterDescription;
// A default is a complete set command, not a bare value; of the four, ON5 alone starts at 1.
const char* const ON5_HOME[] = {"DQN:ON5 1"};
const char* const ON24_HOME[] = {"DQN:ON24 0"};
const char* const NEED5_HOME[] = {"DQN:NEED5 0"};
const char* const NEED24_HOME[] = {"DQN:NEED24 0"};

// Two of the four row slots are used, the other two stay empty.
const Description on5 = {
    Description::KIND_BASIC, Description::CATEGORY_SYSTEM, 1, 0, 2,
    {{Description::ROLE_SET, "DQN:ON5 <inout:Int_0_1>", SETTING, VoltageParameters::ON5},
     {Description::ROLE_QUERY, "DQN:ON5? <out:Int_0_1>", QUERY, VoltageParameters::ON5 + 1},
     {},
     {}},
    2, ON5_HOME};
const Description on24 = {
    Description::KIND_BASIC, Description::CATEGORY_SYSTEM, 1, 0, 2,
    {{Description::ROLE_SET, "DQN:ON24 <inout:Int_0_1>", SETTING, VoltageParameters::ON24},
     {Description::ROLE_QUERY, "DQN:ON24? <out:Int_0_1>", QUERY, VoltageParameters::ON24 + 1},
     {},
     {}},
    2, ON24_HOME};
const Description need5 = {
    Description::KIND_BASIC, Description::CATEGORY_HOME, 1, 0, 2,
    {{Description::ROLE_SET, "DQN:NEED5 <inout:Int_0_1>", SETPOINT, VoltageParameters::NEED5},
     {Description::ROLE_QUERY, "DQN:NEED5? <out:Int_0_1>", QUERY, VoltageParameters::NEED5 + 1},
     {},
     {}},
    2, NEED5_HOME};
const Description need24 = {
    Description::KIND_BASIC, Description::CATEGORY_HOME, 1, 0, 2,
    {{Description::ROLE_SET, "DQN:NEED24 <inout:Int_0_1>", SETPOINT, VoltageParameters::NEED24},
     {Description::ROLE_QUERY, "DQN:NEED24? <out:Int_0_1>", QUERY, VoltageParameters::NEED24 + 1},
     {},
     {}},
    2, NEED24_HOME};
}  // namespace

void VoltageParameters::registerAll(const char* owner)
{
    // The handler gets the address of the description, which stays valid because these constants
    // have static storage.
    ParameterHandler::registerParameter(&on5, owner, nullptr, false, -1);
    ParameterHandler::registerParameter(&on24, owner, nullptr, false, -1);
    ParameterHandler::registerParameter(&need5, EVENTS, nullptr, false, -1);
    ParameterHandler::registerParameter(&need24, EVENTS, nullptr, false, -1);
}

void VoltageParameters::unregisterAll(const char* owner)
{
    // Goes through the parameters in the reverse order of registerAll, naming each by its set
    // token and the owner it was registered under.
    ParameterHandler::unregisterParameter(&need24, NEED24, EVENTS);
    ParameterHandler::unregisterParameter(&need5, NEED5, EVENTS);
    ParameterHandler::unregisterParameter(&on24, ON24, owner);
    ParameterHandler::unregisterParameter(&on5, ON5, owner);
}
