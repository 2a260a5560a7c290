#pragma once

#include "CommandRegistrar.h"
#include "ParsedCommand.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

// A parsed command: integer input values per parameter (repetitions in order) and the outputs set.
class TestCommand : public ParsedCommand
{
public:
    TestCommand(int32_t token, std::vector<std::vector<int32_t>> inputs) : token(token), inputs(std::move(inputs)) {}

    int32_t getToken() const override { return token; }
    int32_t getInt(uint32_t index, uint32_t repetition) override
    {
        if (index >= inputs.size() || repetition >= inputs[index].size())
        {
            ADD_FAILURE() << "argument " << index << "/" << repetition << " read but not given";
            return 0;
        }
        return inputs[index][repetition];
    }
    int32_t argCount() const override
    {
        int32_t count = 0;
        for (const auto& values : inputs)
            count += static_cast<int32_t>(values.size());
        return count;
    }
    void setAck(int32_t value) override { ack = value; }
    void setReplyCode(int32_t code) override { replyCode = code; }
    bool setInt(int32_t value, uint32_t index, uint32_t) override
    {
        outputs[index] = std::to_string(value);
        return true;
    }
    bool setStr(const char* text, uint32_t index, uint32_t) override
    {
        outputs[index] = text;
        return true;
    }

    int32_t token;
    std::vector<std::vector<int32_t>> inputs;
    int32_t ack = -1;
    int32_t replyCode = 0;
    std::map<uint32_t, std::string> outputs;
};


// The rows that a registration function gives, taken from the registrar instead of a parser, and the
// commands run through their handlers. Used on the test's thread.
struct CapturedRows
{
    static inline std::vector<CommandRegistrar::Row> rows;

    // Calls registration with the rows captured; its result.
    static bool Register(bool (*registration)())
    {
        rows.clear();
        CommandRegistrar::Install(&Capture);
        const bool registered = registration();
        CommandRegistrar::Install(nullptr);
        return registered;
    }
    // Runs the command through the handler of its row.
    static TestCommand Run(int32_t token, std::vector<std::vector<int32_t>> inputs)
    {
        TestCommand command(token, std::move(inputs));
        for (const CommandRegistrar::Row& row : rows)
            if (row.token == token)
                row.handler(command);
        return command;
    }

private:
    static bool Capture(uint32_t count, const CommandRegistrar::Row* captured)
    {
        rows.assign(captured, captured + count);
        return true;
    }
};
