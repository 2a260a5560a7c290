/*
 * Describes the connector's two parameters, the required mode and the mode configuration, and
 * registers or unregisters them for an owner. In both descriptions the query command's number is
 * the set command's number plus one.
 */
#include "DQNParameters.h"

#include "ParameterDescription.h"
#include "ParameterHandler.h"

namespace
{
constexpr uint32_t SETPOINT = 0x4;
constexpr uint32_t QUERY = 0x1;

using Description = ParameterDescription;
// The home value 1 selects QTN in DQNMode::update() when no device or remote client takes
// precedence.
const char* const CONFIGURATION_HOME[] = {"DQN:CFG 1"};
// An empty name as home value means that no mode is required.
const char* const REQUIRED_MODE_HOME[] = {"DQN:MODE \"\""};

const Description configuration = {
    Description::KIND_BASIC, Description::CATEGORY_HOME, 1, 0, 2,
    {{Description::ROLE_SET, "DQN:CFG <inout:Int_0_1>", SETPOINT, DQNParameters::CONFIGURATION},
     {Description::ROLE_QUERY, "DQN:CFG? <out:Int_0_1>", QUERY, DQNParameters::CONFIGURATION + 1},
     {},
     {}},
    2, CONFIGURATION_HOME};
const Description requiredMode = {
    Description::KIND_BASIC, Description::CATEGORY_HOME, 1, 0, 2,
    {{Description::ROLE_SET, "DQN:MODE <inout:String_32>", SETPOINT, DQNParameters::REQUIRED_MODE},
     {Description::ROLE_QUERY, "DQN:MODE? <out:String_32>", QUERY, DQNParameters::REQUIRED_MODE + 1},
     {},
     {}},
    2, REQUIRED_MODE_HOME};
}  // namespace

void DQNParameters::registerAll(const char* owner, bool withConfiguration)
{
    ParameterHandler::registerParameter(&requiredMode, owner, nullptr, false, -1);
    if (withConfiguration)
        ParameterHandler::registerParameter(&configuration, owner, nullptr, false, -1);
}

// Pass the same withConfiguration as at registration, so that exactly the parameters registered
// are removed.
void DQNParameters::unregisterAll(const char* owner, bool withConfiguration)
{
    ParameterHandler::unregisterParameter(&requiredMode, REQUIRED_MODE, owner);
    if (withConfiguration)
        ParameterHandler::unregisterParameter(&configuration, CONFIGURATION, owner);
}
