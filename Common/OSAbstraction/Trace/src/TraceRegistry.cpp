/*
 * Holds the process-wide collections of trace scopes, kept by name, and trace functions, behind
 * one lock. The getters return copies, so callers walk them without holding the lock, but the
 * pointers inside still lead to the registered objects.
 */
#include "TraceRegistry.h"

#include "TraceFunction.h"
#include "TraceScope.h"

TraceRegistry& TraceRegistry::instance()
{
    static TraceRegistry registry;
    return registry;
}

void TraceRegistry::addScope(TraceScope* scope)
{
    std::lock_guard<std::mutex> guard(lock);
    // A second scope object with a known name takes over the entry, and the name is noted for
    // getRepeatedNames; adding the same object again changes nothing.
    auto [entry, added] = scopes.try_emplace(scope->getName(), scope);
    if (added || entry->second == scope)
        return;
    repeatedNames.insert(entry->first);
    entry->second = scope;
}

void TraceRegistry::addFunction(TraceFunction* function)
{
    std::lock_guard<std::mutex> guard(lock);
    functions.push_back(function);
}

std::vector<TraceScope*> TraceRegistry::getScopes() const
{
    std::lock_guard<std::mutex> guard(lock);
    std::vector<TraceScope*> list;
    list.reserve(scopes.size());
    for (const auto& entry : scopes)
        list.push_back(entry.second);
    return list;
}

TraceScope* TraceRegistry::findScope(const std::string& name) const
{
    std::lock_guard<std::mutex> guard(lock);
    auto found = scopes.find(name);
    return found == scopes.end() ? nullptr : found->second;
}

std::vector<std::string> TraceRegistry::getRepeatedNames() const
{
    std::lock_guard<std::mutex> guard(lock);
    return std::vector<std::string>(repeatedNames.begin(), repeatedNames.end());
}

void TraceRegistry::sortFunctions()
{
    std::lock_guard<std::mutex> guard(lock);
    // The map both sorts by usage text and merges equal ones: functions registered as b, a, b come
    // out as a, b, with the later b kept.
    std::map<std::string, TraceFunction*> byUsage;
    for (TraceFunction* function : functions)
        byUsage[function->getUsage()] = function;
    functions.clear();
    for (const auto& entry : byUsage)
        functions.push_back(entry.second);
}

std::vector<TraceFunction*> TraceRegistry::getFunctions() const
{
    std::lock_guard<std::mutex> guard(lock);
    return functions;
}
