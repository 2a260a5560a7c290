#pragma once

#include "ChildProcess.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>

// What the shell of the program's current shell block answers: a line's console text, the state of an
// event-controller machine, whether a condition is true. Used on the test's thread.

// The console lines that a shell line prints: typed, then "idn", whose answer ends them.
inline std::string ShellText(ChildProcess& program, const std::string& line)
{
    const size_t from = program.ErrorOutput().size();
    program.Type(line);
    program.Type("idn");
    EXPECT_TRUE(WaitUntil([&] {
        (void)program.WaitForErrorText("\x01", 20);
        return program.ErrorOutput().find("CoreSystem IDN", from) != std::string::npos;
    })) << program.ErrorOutput();
    const std::string text = program.ErrorOutput().substr(from);
    return text.substr(0, text.find("CoreSystem IDN"));
}

// The state that the event controller of the shell's block names for the machine.
inline std::string StateOf(ChildProcess& program, const std::string& machine)
{
    const std::string text = ShellText(program, "call EVC_ListStates()");
    std::smatch found;
    if (!std::regex_search(text, found, std::regex("STM " + machine + " +is in STA ([^ ]+) ")))
        return "none";
    return found[1];
}

// Whether the event controller of the shell's block lists the condition as true.
inline bool ConditionTrue(ChildProcess& program, int condition)
{
    const std::string text = ShellText(program, "call EVC_ListConds()");
    std::smatch found;
    if (!std::regex_search(text, found, std::regex("Conditions true: ([0-9,]*)")))
        return false;
    std::istringstream list(found[1].str());
    for (std::string number; std::getline(list, number, ',');)
        if (number == std::to_string(condition))
            return true;
    return false;
}
