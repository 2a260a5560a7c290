#pragma once

#include <cstdint>

// The part of a parsed instrument command that the code executing it reads and answers: the command's
// token, its integer arguments (parameter index, repetition), the number of values given (repetitions
// included), the reply code, the acknowledge flag and the integer and string outputs. The command parser's parsed-command signal
// provides it to the handlers that drivers register below the parser. Used by the one thread that
// executes the command.
class ParsedCommand
{
public:
    virtual ~ParsedCommand() = default;

    virtual int32_t getToken() const = 0;
    virtual int32_t getInt(uint32_t index, uint32_t repetition) = 0;
    virtual int32_t argCount() const = 0;
    virtual void setAck(int32_t ack) = 0;
    // The command's reply code: 0 for success, otherwise the error number that the answer carries.
    virtual void setReplyCode(int32_t code) = 0;
    // False when the parameter at index is no output or does not take the value.
    virtual bool setInt(int32_t value, uint32_t index, uint32_t repetition) = 0;
    // False when the parameter at index takes no string.
    virtual bool setStr(const char* text, uint32_t index, uint32_t repetition) = 0;
};
