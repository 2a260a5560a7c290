#include "TraceConfigFile.h"

#include "FileReplacement.h"
#include "FileSystem.h"
#include "OSUtilProcessInfo.h"
#include "Trace.h"
#include "TraceForced.h"
#include "TraceRegistry.h"
#include "TraceScope.h"
#include "TraceServer.h"

#include <cstdio>
#include <cstring>
#include <functional>

namespace
{
const char* const FILE_PATH = "System/TraceScopes.txt";
const char* const KEY_PREFIX_FLAGS = "_prefix-flags_";
const char* const KEY_BLOCK_MODE = "_block-mode_";
const char* const KEY_INT_WARNING = "_int-warning_";

// Calls item for every (name, number) pair of the file until its end; false when it cannot be opened.
// A word that is not followed by a number is taken as a name without item, and the scan goes on.
bool scanFile(const std::function<bool(const char* name, uint32_t value)>& item)
{
    FILE* file = FileSystem::fopen(FileSystem::FLASH, FILE_PATH, "r");
    if (file == nullptr)
        return false;
    char name[200];
    unsigned long value = 0;
    int read;
    while ((read = std::fscanf(file, "%199s %lu\n", name, &value)) != EOF)
    {
        if (read == 2 && !item(name, static_cast<uint32_t>(value)))
            break;
    }
    (void)FileSystem::fclose(file);  // read only: a failed close loses nothing
    return true;
}

// Writes one line of the configuration.
void writeLine(FILE* file, const char* name, unsigned long value)
{
    if (file != nullptr)
        std::fprintf(file, "%s %lu\n", name, value);
}

bool isFlowGuardedScope(const char* name)
{
    return std::strcmp(name, "Global") == 0 || std::strcmp(name, "Warnings") == 0;
}
} // namespace

uint32_t TraceConfigFile::ReadSetting(const char* key, uint32_t fallback)
{
    uint32_t result = fallback;
    scanFile([&](const char* name, uint32_t value) {
        if (std::strcmp(name, key) != 0)
            return true;
        result = value;
        return false;
    });
    return result;
}

void TraceConfigFile::Store()
{
    // Written whole into a temporary file that then replaces the old one, so that a crash never leaves
    // a partial configuration.
    FileReplacement replacement(FileSystem::FLASH, FILE_PATH, FileReplacement::PER_CORE, "w");
    FILE* file = replacement.File();
    const bool blockMode = TraceServer::GetBlockMode();
    int stored = 0;
    bool complete = true;
    for (TraceScope* scope : TraceRegistry::instance().getScopes())
    {
        if (scope->getMask() == 0)
            continue;
        uint32_t value = blockMode ? scope->getBlockMask(OSUtil::GetCurrentBlock()) : scope->getMask();
        if (value == 0)
            continue;
        if (stored == MAX_STORED_SCOPES)
        {
            complete = false;
            break;
        }
        if (isFlowGuardedScope(scope->getName()))
            value &= ~TraceScope::FLOW;
        if (value != 0)
            writeLine(file, scope->getName(), value);
        ++stored;
    }
    writeLine(file, KEY_PREFIX_FLAGS, TraceServer::GetPrefixFlags());
    if (!blockMode)
        writeLine(file, KEY_BLOCK_MODE, 0);
    writeLine(file, KEY_INT_WARNING, TraceServer::GetIntWarning() ? 1 : 0);
    if (!replacement.Commit())
        Remove();
    if (complete)
        TRACE_FORCE_STREAM("\nTraceServer: configuration stored.");
    else
        TRACE_FORCE_STREAM(TraceFormat("\nTraceServer: configuration store NOT COMPLETE (%d scopes stored)!",
                                       MAX_STORED_SCOPES));
}

void TraceConfigFile::Load(Occasion occasion)
{
    if (TraceServer::GetBlockMode())
        TraceServer::SetBlockMode(ReadSetting(KEY_BLOCK_MODE, 1) == 1);
    const uint32_t prefixFlags = ReadSetting(KEY_PREFIX_FLAGS, 0);
    const bool intWarning = ReadSetting(KEY_INT_WARNING, 1) == 1;
    if (occasion == AT_BLOCK_REGISTRATION)
    {
        TraceServer::SetPrefixFlags(TraceServer::GetPrefixFlags() | prefixFlags);
        TraceServer::SetIntWarning(TraceServer::GetIntWarning() && intWarning);
    }
    else
    {
        TraceServer::SetPrefixFlags(prefixFlags);
        TraceServer::SetIntWarning(intWarning);
    }
    TraceRegistry& registry = TraceRegistry::instance();
    scanFile([&](const char* name, uint32_t value) {
        TraceScope* scope = registry.findScope(name);
        if (scope != nullptr)
            scope->updateMask(TraceScope::ALL, value);
        return true;
    });
}

void TraceConfigFile::Remove()
{
    FileSystem::remove(FileSystem::FLASH, FILE_PATH);
}

namespace
{
// The file is the trace server's store from before main on; the file system is made ready before the
// server's first load.
class TraceConfigFileStore final : public TraceConfigStore
{
public:
    void prepare() override { FileSystem::Init(false); }
    void store() override { TraceConfigFile::Store(); }
    void load(Occasion occasion) override { TraceConfigFile::Load(occasion); }
    void remove() override { TraceConfigFile::Remove(); }
};

TraceConfigFileStore fileStore;
[[maybe_unused]] const bool fileStoreInstalled = (TraceConfigStore::Install(&fileStore), true);
}  // namespace
