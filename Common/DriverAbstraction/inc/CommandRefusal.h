#pragma once

#include <cstdint>
#include <string>

class ParsedCommand;

// A command from outside that would take the firmware into one of its stops (meant for its own broken
// invariants) is refused instead, and the program goes on: the stop's text is written as a forced trace
// line, and the command is answered with the reply code and without acknowledge.
void RefuseCommand(ParsedCommand& command, int32_t replyCode, const std::string& stopText);
