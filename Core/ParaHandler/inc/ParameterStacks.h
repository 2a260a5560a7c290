#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>

class TotabSignal;

// A last-in-first-out stack of values of one parameter under one list name. It owns its values.
class ListStack
{
public:
    ListStack();
    ~ListStack();
    ListStack(const ListStack&) = delete;
    ListStack& operator=(const ListStack&) = delete;

    void push(TotabSignal* value);
    // The most recent value (the caller owns it), or none.
    TotabSignal* pop();
    size_t size() const { return values.size(); }
    // "[n] answer of the top value" or "empty", then a newline.
    std::string dump() const;

private:
    std::deque<TotabSignal*> values;
};

using ListStacks = std::map<std::string, std::unique_ptr<ListStack>>;

// Pushes value onto the stack of name (made when missing).
void pushOnto(ListStacks& stacks, const std::string& name, TotabSignal* value);
// The top value of the stack of name (the caller owns it), or none; an emptied stack is removed.
TotabSignal* popFrom(ListStacks& stacks, const std::string& name);
// ":'name' top " and the stack's dump, for every stack in name order.
std::string dumpStacks(const ListStacks& stacks);

// The HOME value of a parameter during an analysis, with the list stacks pushed within it. It owns
// its values.
class ContextStack
{
public:
    ContextStack(int32_t analysisStamp, TotabSignal* home, const std::string& contextName);
    ~ContextStack();
    ContextStack(const ContextStack&) = delete;
    ContextStack& operator=(const ContextStack&) = delete;

    int32_t getAnalysisStamp() const { return analysisStamp; }
    const std::string& getContextName() const { return contextName; }
    TotabSignal* getHome() const { return home; }
    ListStacks& getListStacks() { return listStacks; }
    // The command's arguments become the HOME value's; the list stacks are emptied.
    void overwriteHome(const TotabSignal& command);
    // "'name' list-Stacks : " and the list stacks' dump.
    std::string dump() const;

private:
    int32_t analysisStamp;
    TotabSignal* home;
    ListStacks listStacks;
    std::string contextName;
};
