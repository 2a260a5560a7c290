#pragma once

#include <cstdint>

// The trace of erase and write events of a flash file system, switched on and off from the debug
// shell (FFXEnableEraseTrace, FFXEnableWriteTrace). A flash driver calls the installed hook, when
// there is one, with the address and length of each erase or write; the hook counts the event and
// writes a forced trace line. Any thread may call it.
class FileSystemFlashShell
{
public:
    typedef void (*Hook)(uint32_t address, uint32_t length);

    // The installed hooks; null while their trace is off.
    static Hook EraseHook();
    static Hook WriteHook();
    // The events counted since their trace was last switched.
    static uint32_t EraseCount();
    static uint32_t WriteCount();
};
