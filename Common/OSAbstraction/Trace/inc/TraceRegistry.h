#pragma once

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

class TraceScope;
class TraceFunction;

// The program's trace scopes (by name, in byte order) and trace functions (in registration order until
// the trace server sorts them by usage text). Built on first use, so registrations from any source file
// work in any order before main. Any thread may call it; registrations come before main.
class TraceRegistry
{
public:
    static TraceRegistry& instance();

    // Stores the scope under its name, replacing an earlier scope of that name. A name stands for one
    // scope: a second scope of a name is kept among the repeated names, since switching the name on
    // would reach only one of the two.
    void addScope(TraceScope* scope);
    // Appends the function to the list.
    void addFunction(TraceFunction* function);

    // The scopes in name order (numbered 1, 2, 3 ... by the shell).
    std::vector<TraceScope*> getScopes() const;
    // The scope with exactly this name, or none.
    TraceScope* findScope(const std::string& name) const;
    // The names that more than one scope registered under, in name order; empty in a sound program.
    std::vector<std::string> getRepeatedNames() const;

    // Sorts the function list by usage text; of two functions with the same usage text the one
    // registered later remains.
    void sortFunctions();
    // The functions in list order (numbered 0, 1, 2 ... by the shell).
    std::vector<TraceFunction*> getFunctions() const;

private:
    TraceRegistry() = default;

    mutable std::mutex lock;
    std::map<std::string, TraceScope*> scopes;
    std::set<std::string> repeatedNames;
    std::vector<TraceFunction*> functions;
};
