#pragma once

#include <cstdint>

#include "TraceConfigStore.h"

// The stored trace configuration of a core: "System/TraceScopes.txt" on the FLASH drive, in the
// core's own folder. One line per item, a name, a blank and an unsigned decimal number: the masks of
// the enabled scopes of the storing block and the three server settings. It is the trace server's
// TraceConfigStore. Any thread may call it; it acts for the block of the calling process.
class TraceConfigFile
{
public:
    static constexpr int MAX_STORED_SCOPES = 50;

    using Occasion = TraceConfigStore::Occasion;
    static constexpr Occasion AT_SERVER_START = TraceConfigStore::AT_SERVER_START;
    static constexpr Occasion AT_BLOCK_REGISTRATION = TraceConfigStore::AT_BLOCK_REGISTRATION;
    static constexpr Occasion AT_RESTORE_COMMAND = TraceConfigStore::AT_RESTORE_COMMAND;

    // Rewrites the file from the calling block's masks and the settings; reports the result as a
    // forced trace line.
    static void Store();
    // Loads the settings and the calling block's scope masks. Block mode can only be switched off.
    static void Load(Occasion occasion);
    static void Remove();

    // The number stored under key, or fallback when the file or the key is missing.
    static uint32_t ReadSetting(const char* key, uint32_t fallback);
};
