#pragma once

#include "AppProcess.h"
#include "CoreTestSupport.h"
#include "DiagPidTable.h"
#include "DynamicCoreParts.h"
#include "OSUtil.h"
#include "OSUtilProcessInfo.h"

#include <atomic>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// A process of a part: logs its creation; ends on request.
class PartProcess : public AppProcess
{
public:
    explicit PartProcess(const std::string& name) : AppProcess(name.c_str(), 25, 8000, 0) { CoreLog::Add(name); }
    void sigHandler(SigBase* signal) override { handleSystemSignal(signal); }
};

// The part "DiagProcess": logs "DiagProcess entered" and enters itself in the diagnosis pid table when
// its thread starts, and leaves the table when it goes.
class DiagPartProcess final : public PartProcess
{
public:
    DiagPartProcess() : PartProcess("DiagProcess") {}
    ~DiagPartProcess() override
    {
        (void)OSUtil::KillProcess(GetPid(), OSUtil::WAIT_INFINITE);  // another process: never false
        if (block != -1)
            DiagPidTable::setDiagPid(block, -1);
    }
    void onThreadStart() override
    {
        PartProcess::onThreadStart();
        CoreLog::Add("DiagProcess entered");
        block = OSUtil::GetCurrentBlock();
        DiagPidTable::registerDiagPid();
    }

private:
    std::atomic<int32_t> block{-1};
};

class PartMaker final : public DynamicProcessMaker
{
public:
    explicit PartMaker(std::string name) : name(std::move(name)) {}
    AppProcess* create(const DynamicCoreSetup&) override
    {
        return name == "DiagProcess" ? new DiagPartProcess() : new PartProcess(name);
    }

private:
    std::string name;
};

// A group of a part: logs its creation as its name and its end as "~<name>".
class Group final : public DynamicCoreGroup
{
public:
    explicit Group(std::string name) : name(std::move(name)) { CoreLog::Add(this->name); }
    ~Group() override { CoreLog::Add("~" + name); }
    void registerCommands() override { CoreLog::Add(name + " commands"); }

private:
    std::string name;
};

class GroupMaker final : public DynamicGroupMaker
{
public:
    explicit GroupMaker(std::string name) : name(std::move(name)) {}
    std::unique_ptr<DynamicCoreGroup> create(const DynamicCoreSetup&, InitSignal&) override
    {
        return std::make_unique<Group>(name);
    }

private:
    std::string name;
};

// Installs a logging maker for every named process and group part; puts back what the parts held at
// the end.
class FakeParts
{
public:
    FakeParts(std::vector<std::string> processes, std::vector<std::string> groups)
        : processNames(std::move(processes)), groupNames(std::move(groups))
    {
        for (const std::string& name : processNames)
        {
            processMakers.push_back(std::make_unique<PartMaker>(name));
            previousProcesses.push_back(DynamicCoreParts::InstallProcess(name, processMakers.back().get()));
        }
        for (const std::string& name : groupNames)
        {
            groupMakers.push_back(std::make_unique<GroupMaker>(name));
            previousGroups.push_back(DynamicCoreParts::InstallGroup(name, groupMakers.back().get()));
        }
    }
    ~FakeParts()
    {
        for (size_t index = 0; index < processNames.size(); ++index)
            DynamicCoreParts::InstallProcess(processNames[index], previousProcesses[index]);
        for (size_t index = 0; index < groupNames.size(); ++index)
            DynamicCoreParts::InstallGroup(groupNames[index], previousGroups[index]);
    }
    FakeParts(const FakeParts&) = delete;
    FakeParts& operator=(const FakeParts&) = delete;

private:
    std::vector<std::string> processNames;
    std::vector<std::string> groupNames;
    std::vector<std::unique_ptr<PartMaker>> processMakers;
    std::vector<std::unique_ptr<GroupMaker>> groupMakers;
    std::vector<DynamicProcessMaker*> previousProcesses;
    std::vector<DynamicGroupMaker*> previousGroups;
};

// Installs a command table under a name for the life of the object; puts back the one it replaced.
class ScopedCommands
{
public:
    ScopedCommands(std::string name, DynamicCoreParts::CommandTable table)
        : name(std::move(name)), previous(DynamicCoreParts::InstallCommands(this->name, table))
    {
    }
    ~ScopedCommands() { DynamicCoreParts::InstallCommands(name, previous); }
    ScopedCommands(const ScopedCommands&) = delete;
    ScopedCommands& operator=(const ScopedCommands&) = delete;

private:
    std::string name;
    DynamicCoreParts::CommandTable previous;
};
