#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Mutex.h"

class ParsedCommand;

// The per-core front of the module's non-volatile memory: a component allocates a named block of bytes
// during start-up, gets back a handle and reads and writes the block through it. Each block lies in a
// file of its own on the FLASH drive below "System/NV" (outside the per-core folders), written at once
// whenever its bytes change, and is read back when it is allocated again after a restart; a block
// without a file of its size starts with its default bytes.
//
// The static core creates the handler that the module's own cores (type 4) share; cores of types 6, 7
// and 8 create their own. A handler is kept per block; any process of the block may call it.
class NVRAMHandler
{
public:
    static constexpr int32_t CLASS_IMMEDIATE = 0;
    static constexpr int32_t CLASS_PERIODIC = 1;
    static constexpr int32_t CLASS_POWER_FAIL = 2;
    // The folder of the block files on the FLASH drive.
    static constexpr const char* FOLDER = "System/NV";
    // Tokens of the debug commands "NV:~ASSERT" and "NV:~ASSERT?".
    static constexpr int32_t TOKEN_ASSERT = 10710;
    static constexpr int32_t TOKEN_ASSERT_QUERY = 10711;

    // By the calling block's core type: 2 creates the static-core handler, 4 uses it, 6 to 8 create a
    // handler of their own; the handler is entered for the calling block.
    static void create();
    // Forgets the calling block's handler and deletes it unless the core is of type 4.
    static void destroy();
    // The handler of block (-1: the calling one); "Block not found" and none when it has none.
    static NVRAMHandler* instanceForCore(int32_t block = -1);
    static bool exists(int32_t block = -1);
    // Registers the debug commands with the parser of the calling block; the parser runs them on that
    // block's handler. False when no parser takes them.
    static bool registerCommands();

    // The assert flag of the handler's storage. Debug commands set and ask it; it changes nothing of
    // what is stored.
    void setAssertFlag(bool on) { assertFlag.store(on); }
    bool isAssertFlagSet() const { return assertFlag.load(); }

    // Whether the folder of the block files did not exist before the first handler of this run made it:
    // the module's non-volatile memory starts afresh.
    bool isColdStart() const { return coldStart; }

    // A block of size bytes, named after the calling core and name, that starts with the first size
    // bytes of defaultData (copied; null for zeros) unless its file holds a kept copy; the handle, or
    // -1 when the class is not 0, 1 or 2.
    int32_t allocate(const std::string& name, uint32_t size, const void* defaultData, int32_t storageClass);
    // Copies the first length bytes of the block; false (nothing copied) for a foreign handle or a
    // length beyond the block.
    bool read(int32_t handle, void* destination, uint32_t length);
    // Replaces the first length bytes of the block and writes its file when they changed; false when
    // the handle or length is refused or the file cannot be written.
    bool write(int32_t handle, const void* source, uint32_t length);

    NVRAMHandler(const NVRAMHandler&) = delete;
    NVRAMHandler& operator=(const NVRAMHandler&) = delete;

private:
    struct Allocation
    {
        std::string fileName;
        std::vector<uint8_t> bytes;
    };

    explicit NVRAMHandler(bool coldStart);
    ~NVRAMHandler();

    // The allocation of handle within length, or none after the panic that refuses it.
    Allocation* checkedAllocation(int32_t handle, uint32_t length) REQUIRES(mutex);
    static bool saveFile(const Allocation& allocation);
    static void handleCommand(ParsedCommand& command);

    const bool coldStart;
    Mutex mutex;
    std::map<int32_t, Allocation> allocations GUARDED_BY(mutex);
    int32_t nextHandle GUARDED_BY(mutex) = 0;
    std::atomic<bool> assertFlag{false};
};
