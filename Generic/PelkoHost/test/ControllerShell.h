#pragma once

#include "RunningHost.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>

// What the console shell's block answers, read from the program's console: a call's lines, and what its
// event controller shows of its machines and conditions. Used on the test's thread.

// The console lines that a shell call run on the shell's thread prints, up to its end.
inline std::string ShellText(ChildProcess& program, const std::string& line)
{
    return RunningHost::ShellCallsOutput(program, {line});
}

// The console text from now until the pattern has come, read as the output arrives.
inline std::string TextUntil(ChildProcess& program, size_t from, const std::regex& end)
{
    std::string text;
    EXPECT_TRUE(WaitUntil([&] {
        (void)program.WaitForErrorText("\x01", 20);
        text = program.ErrorOutput().substr(from);
        return std::regex_search(text, end);
    })) << text;
    return text;
}

// The lines that the event controller of the shell's block prints for the call. The shell hands such
// calls to the controller's thread and answers at once; the controller runs them in order, so the
// conditions' line of an "EVC_ListConds()" behind the call ends its lines.
inline std::string ControllerText(ChildProcess& program, const std::string& call)
{
    const size_t from = program.ErrorOutput().size();
    program.Type("call " + call);
    if (call != "EVC_ListConds()")
        program.Type("call EVC_ListConds()");
    return TextUntil(program, from, std::regex("  Conditions true: [0-9,]*\r?\n"));
}

// The state that the event controller of the shell's block names for the machine.
inline std::string StateOf(ChildProcess& program, const std::string& machine)
{
    const std::string text = ControllerText(program, "EVC_ListStates()");
    std::smatch found;
    if (!std::regex_search(text, found, std::regex("STM " + machine + " +is in STA ([^ ]+) ")))
        return "none";
    return found[1];
}

// Whether the event controller of the shell's block lists the condition as true.
inline bool ConditionTrue(ChildProcess& program, int condition)
{
    const std::string text = ControllerText(program, "EVC_ListConds()");
    std::smatch found;
    if (!std::regex_search(text, found, std::regex("Conditions true: ([0-9,]*)")))
        return false;
    std::istringstream list(found[1].str());
    for (std::string number; std::getline(list, number, ',');)
        if (number == std::to_string(condition))
            return true;
    return false;
}
