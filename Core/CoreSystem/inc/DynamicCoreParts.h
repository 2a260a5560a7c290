#pragma once

#include <memory>
#include <string>

#include "DynamicCoreSetup.h"

class AppProcess;
class InitSignal;

// Makes one process of a dynamic core, not yet started; the core owns it.
class DynamicProcessMaker
{
public:
    virtual AppProcess* create(const DynamicCoreSetup& setup) = 0;

protected:
    ~DynamicProcessMaker() = default;
};

// An object a dynamic core keeps besides its processes: a group that created and started processes of
// its own, or a per-core instance of a service. Deleting it ends what it made.
class DynamicCoreGroup
{
public:
    virtual ~DynamicCoreGroup() = default;
    // INIT phase 2 of a dynamic core main: registers the part's commands with the core's parser.
    virtual void registerCommands() {}
};

// Makes a group in an INIT phase of its core; it may register names of its processes with initSignal.
class DynamicGroupMaker
{
public:
    virtual std::unique_ptr<DynamicCoreGroup> create(const DynamicCoreSetup& setup, InitSignal& initSignal) = 0;

protected:
    ~DynamicGroupMaker() = default;
};

// The parts a core creates, each under the name of what it makes ("Parser", "EventController",
// "RunCoordinationGroup", ...), and the command tables it registers, under their services' names; the
// static core uses the same table. A core visits its parts in a fixed
// order; the library that provides a part installs its maker under the part's name before main, and a
// part whose maker is not installed is left out (traced, nothing claimed). Installing a part never changes another.
//
// Any thread may call every operation; makers stay alive while they are installed.
namespace DynamicCoreParts
{
// Registers the command table of a service with the calling core's parser; false when no parser takes it.
using CommandTable = bool (*)();

// Installs maker under name (null takes it away) and answers the one it replaces.
DynamicProcessMaker* InstallProcess(const std::string& name, DynamicProcessMaker* maker);
DynamicGroupMaker* InstallGroup(const std::string& name, DynamicGroupMaker* maker);
// The maker installed under name; null when none is.
DynamicProcessMaker* GetProcess(const std::string& name);
DynamicGroupMaker* GetGroup(const std::string& name);
// Makes the part installed under name; without one it traces the part as not available and answers
// null.
AppProcess* MakeProcess(const std::string& name, const DynamicCoreSetup& setup);
std::unique_ptr<DynamicCoreGroup> MakeGroup(const std::string& name, const DynamicCoreSetup& setup,
                                            InitSignal& initSignal);
// The command table of the service of that name (null takes it away), and the one it replaces.
CommandTable InstallCommands(const std::string& name, CommandTable table);
// Registers the table installed under name; without one it traces the table as not available and
// answers false.
bool RegisterCommands(const std::string& name);

// Static registrars beside the providers.
class ProcessRegistrar
{
public:
    ProcessRegistrar(const char* name, DynamicProcessMaker& maker) { InstallProcess(name, &maker); }
};
class GroupRegistrar
{
public:
    GroupRegistrar(const char* name, DynamicGroupMaker& maker) { InstallGroup(name, &maker); }
};
class CommandsRegistrar
{
public:
    CommandsRegistrar(const char* name, CommandTable table) { InstallCommands(name, table); }
};
}  // namespace DynamicCoreParts
