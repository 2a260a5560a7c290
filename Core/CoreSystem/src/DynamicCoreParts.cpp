/*
 * Keeps program-wide tables of named makers and command functions, from which processes, groups
 * and command registrations are obtained. The Install functions fill the tables and the Make, Get
 * and Register functions look names up in them, all under one lock. A name must be installed
 * before it is used, otherwise the missing service is traced and the caller gets null or false.
 */
#include "DynamicCoreParts.h"

#include "ServiceSlot.h"

#include <map>
#include <mutex>

namespace
{
struct Makers
{
    std::mutex lock;
    std::map<std::string, DynamicProcessMaker*> processes;
    std::map<std::string, DynamicGroupMaker*> groups;
    std::map<std::string, bool (*)()> commandTables;
};

Makers& makers()
{
    // Built at the first call, so an install during static initialisation works whatever the order
    // of the source files.
    static Makers installed;
    return installed;
}

template <class Maker>
Maker* exchange(std::map<std::string, Maker*>& table, const std::string& name, Maker* maker)
{
    std::lock_guard<std::mutex> guard(makers().lock);
    // A new name gets a null entry first, so its first install returns null. Installing null makes
    // the name look missing again to find.
    Maker*& entry = table[name];
    Maker* previous = entry;
    entry = maker;
    return previous;
}

template <class Maker>
Maker* find(std::map<std::string, Maker*>& table, const std::string& name)
{
    std::lock_guard<std::mutex> guard(makers().lock);
    const auto found = table.find(name);
    return found != table.end() ? found->second : nullptr;
}
}  // namespace

DynamicProcessMaker* DynamicCoreParts::InstallProcess(const std::string& name, DynamicProcessMaker* maker)
{
    return exchange(makers().processes, name, maker);
}

DynamicGroupMaker* DynamicCoreParts::InstallGroup(const std::string& name, DynamicGroupMaker* maker)
{
    return exchange(makers().groups, name, maker);
}

DynamicProcessMaker* DynamicCoreParts::GetProcess(const std::string& name)
{
    return find(makers().processes, name);
}

DynamicGroupMaker* DynamicCoreParts::GetGroup(const std::string& name)
{
    return find(makers().groups, name);
}

AppProcess* DynamicCoreParts::MakeProcess(const std::string& name, const DynamicCoreSetup& setup)
{
    DynamicProcessMaker* maker = GetProcess(name);
    if (maker == nullptr)
    {
        traceServiceMissing(name.c_str());
        return nullptr;
    }
    // The lock is already released here, so a maker may itself use these tables. A replaced maker
    // may therefore still be running when the install that replaced it returns.
    return maker->create(setup);
}

std::unique_ptr<DynamicCoreGroup> DynamicCoreParts::MakeGroup(const std::string& name, const DynamicCoreSetup& setup,
                                                              InitSignal& initSignal)
{
    DynamicGroupMaker* maker = GetGroup(name);
    if (maker == nullptr)
    {
        traceServiceMissing(name.c_str());
        return nullptr;
    }
    return maker->create(setup, initSignal);
}

DynamicCoreParts::CommandTable DynamicCoreParts::InstallCommands(const std::string& name, CommandTable table)
{
    return exchange(makers().commandTables, name, table);
}

bool DynamicCoreParts::RegisterCommands(const std::string& name)
{
    // Maker is deduced as the function type bool(), so the same template serves function pointers
    // and maker objects.
    CommandTable table = find(makers().commandTables, name);
    if (table == nullptr)
    {
        traceServiceMissing(name.c_str());
        return false;
    }
    return table();
}
