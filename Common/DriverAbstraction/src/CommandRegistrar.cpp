#include "CommandRegistrar.h"

#include <atomic>

namespace
{
std::atomic<CommandRegistrar::Function> installed{nullptr};
}  // namespace

void CommandRegistrar::Install(Function function)
{
    installed.store(function);
}

bool CommandRegistrar::RegisterSyntaxList(uint32_t rowCount, const Row* rows)
{
    Function function = installed.load();
    if (function == nullptr)
        return false;
    return function(rowCount, rows);
}
