#pragma once

#include <cstdint>
#include <memory>
#include <string>

class NVRAMHandlerProcess;
class ParsedCommand;

// The per-core front of the module's non-volatile memory: a component allocates a named block of at
// most 128 bytes before INIT phase 5, gets back a handle, and from then on reads and writes the block
// through it. The work is done by the handler's NVRAMHandlerProcess, which owns the storages behind the
// three classes (0 immediate, 1 periodic, 2 power-fail), starts them COLD or WARM at INIT phase 5 and
// persists the changes.
//
// The static core creates the handler that the module's own cores (type 4) share; cores of types 6, 7
// and 8 create their own. A handler is kept per block; any process of the block may call it. The
// registry changes only while cores start and end.
class NVRAMHandler
{
public:
    static constexpr int32_t CLASS_IMMEDIATE = 0;
    static constexpr int32_t CLASS_PERIODIC = 1;
    static constexpr int32_t CLASS_POWER_FAIL = 2;
    // The largest block.
    static constexpr uint32_t ENTRY_LIMIT = 128;
    // Tokens of the debug commands "NV:~ASSERT" and "NV:~ASSERT?".
    static constexpr int32_t TOKEN_ASSERT = 10710;
    static constexpr int32_t TOKEN_ASSERT_QUERY = 10711;
    // How long waitUntilStarted polls before it panics, and its poll interval.
    static constexpr uint32_t START_WAIT_MS = 20000;
    static constexpr uint32_t START_POLL_MS = 4;

    // By the calling block's core type: 2 creates the static-core handler, 4 uses it, 6 to 8 create a
    // handler of their own; the handler is entered for the calling block.
    static void create();
    // Forgets the calling block's handler and deletes it unless the core is of type 4.
    static void destroy();
    // The handler of block (-1: the calling one); "Block not found" and none when it has none.
    static NVRAMHandler* instanceForCore(int32_t block = -1);
    static bool exists(int32_t block = -1);
    // False at once when the calling block has no handler; else polls until its process runs.
    static bool waitUntilStarted();
    // Registers the debug commands with the parser of the calling block; the parser runs them on that
    // block's handler. False when no parser takes them.
    static bool registerCommands();
    // The soft power switch of every handler, for the program's end: the saves count as pending writes.
    static void powerOffAll();

    // A block of size bytes, named after the calling core and name, that starts COLD with the first
    // size bytes of defaultData (copied; null for zeros); its handle.
    int32_t allocate(const std::string& name, uint32_t size, const void* defaultData, int32_t storageClass);
    // Copies the first length bytes of the block.
    bool read(int32_t handle, void* destination, uint32_t length);
    // Replaces the first length bytes of the block and persists them as its class says; equal bytes
    // change nothing.
    bool write(int32_t handle, const void* source, uint32_t length);

    // Whether a storage of the handler started COLD (false before INIT phase 5).
    bool isColdStart() const;
    bool isStarted() const;
    // Whether blocks may be read and written: from the start at INIT phase 5 on.
    bool isAccessAllowed() const;
    // The same for an access that came from outside (a command, a bus message) and is refused, not
    // stopped, before the memory has started: a refusal is traced in the handler's words.
    bool admitsAccess() const;
    void dumpStatistics() const;
    void dumpAllocations() const;
    int32_t getProcessPid() const;
    // The process that does the work (its storages' statistics, the link of a bus slave's memory).
    const NVRAMHandlerProcess& getProcess() const { return *process; }
    // Sends the simulated soft power switch to the handler's process.
    void powerOff();
    // The assert flag of the handler's storages. Debug commands set and ask it; it changes nothing of
    // what is stored.
    void setAssertFlag(bool on);
    bool isAssertFlagSet() const;

    NVRAMHandler(const NVRAMHandler&) = delete;
    NVRAMHandler& operator=(const NVRAMHandler&) = delete;
    virtual ~NVRAMHandler();

private:
    NVRAMHandler(int32_t coreType, const std::string& coreName);
    static void handleCommand(ParsedCommand& command);

    std::unique_ptr<NVRAMHandlerProcess> process;
};
