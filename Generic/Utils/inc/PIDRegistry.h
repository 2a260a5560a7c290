#pragma once

#include <string>

class FloatPIDController;
class ParsedCommand;
class PID;

// The controllers known by name, one name space per core: a name is kept with the number of the
// calling process's block. An entry does not own its controller. Any thread may call these (the
// registries are locked); the debug commands run in the parser of the block.
namespace PIDRegistry
{
constexpr int32_t TOKEN_SET = 13200;
constexpr int32_t TOKEN_QUERY = 13201;
constexpr int32_t REPLY_UNKNOWN = 502;
}  // namespace PIDRegistry

// A name taken already panics "PID name already exists"; the new controller replaces the old one.
void registerPID(const std::string& name, PID* controller);
void registerPID(const std::string& name, FloatPIDController* controller);
// An unknown name panics "unRegisterPID called for unknown PID".
void unRegisterPID(const std::string& name);
// "~PID" and "~PID?" with the parser of the calling block.
void registerCommands();
// The commands' handler: hands the command to the controller of its name (argument 0) in the calling
// block; reply 502, not acknowledged, for a name that no registry holds.
void dispatchPIDCommand(ParsedCommand& command);
