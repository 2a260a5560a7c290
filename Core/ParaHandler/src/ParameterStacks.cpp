/*
 * Holds pushed values in named stacks, and ties a set of such stacks to a home value in a context.
 * Values are owned while they lie on a stack: push takes them over, pop hands them back, and what
 * remains is freed with the stack. pushOnto creates a stack on first use and popFrom drops it once
 * it is empty.
 */
#include "ParameterStacks.h"

#include "TotabSignal.h"

ListStack::ListStack() = default;

ListStack::~ListStack()
{
    for (TotabSignal* value : values)
        value->free();
}

void ListStack::push(TotabSignal* value)
{
    values.push_back(value);
}

// The caller owns the value returned; null means the stack was empty.
TotabSignal* ListStack::pop()
{
    if (values.empty())
        return nullptr;
    TotabSignal* value = values.back();
    values.pop_back();
    return value;
}

std::string ListStack::dump() const
{
    if (values.empty())
        return "empty\n";
    std::string text = "[" + std::to_string(values.size()) + "] ";
    values.back()->appendReplyText(text);
    return text + "\n";
}

void pushOnto(ListStacks& stacks, const std::string& name, TotabSignal* value)
{
    std::unique_ptr<ListStack>& stack = stacks[name];
    if (stack == nullptr)
        stack = std::make_unique<ListStack>();
    stack->push(value);
}

TotabSignal* popFrom(ListStacks& stacks, const std::string& name)
{
    auto found = stacks.find(name);
    if (found == stacks.end())
        return nullptr;
    TotabSignal* value = found->second->pop();
    // The value is already off the stack here, so erasing the stack does not free it.
    if (found->second->size() == 0)
        stacks.erase(found);
    return value;
}

std::string dumpStacks(const ListStacks& stacks)
{
    std::string text;
    for (const auto& [name, stack] : stacks)
        text += ":'" + name + "' top " + stack->dump();
    return text;
}

ContextStack::ContextStack(int32_t analysisStamp, TotabSignal* home, const std::string& contextName)
    : analysisStamp(analysisStamp), home(home), contextName(contextName)
{
}

ContextStack::~ContextStack()
{
    home->free();
}

void ContextStack::overwriteHome(const TotabSignal& command)
{
    home->copyArgList(command);
    // Clearing destroys the stacks and so frees the values still on them.
    listStacks.clear();
}

std::string ContextStack::dump() const
{
    return "'" + contextName + "' list-Stacks : " + dumpStacks(listStacks);
}
