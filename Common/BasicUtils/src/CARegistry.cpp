#include "CARegistry.h"

#include "CADataFile.h"
#include "CAMutex.h"
#include "CARegEntry.h"
#include "CARegUpdateSignal.h"
#include "DataFileHeader.h"
#include "FileReplacement.h"
#include "FileSystem.h"
#include "OSUtilBlock.h"
#include "RegistryLockGuard.h"
#include "StoredFileNotice.h"
#include "Trace.h"

namespace
{
// Trace of the file writer.
TraceScope registryWrite("RegistryWrite");
const char* const kRegistryFolder = "Registry";

std::string CorePrefix(const std::string& core)
{
    return core.empty() ? std::string() : core + "/";
}
}  // namespace

std::atomic<int32_t> CARegistry::processId{-1};

CARegistry& CARegistry::Instance()
{
    static CARegistry registry;
    return registry;
}

CAMutex& CARegistry::Lock()
{
    static CAMutex lock;
    return lock;
}

std::string CARegistry::CallerCoreName()
{
    if (!OSUtil::HasBlockInfo(-1))
        return std::string();
    return OSUtil::GetBlockInfo(-1).directory;
}

std::string CARegistry::FileName(const std::string& group)
{
    return std::string(kRegistryFolder) + "/Reg_" + group + ".REG";
}

std::string CARegistry::CoreFileName(const std::string& group, const std::string& core)
{
    return CorePrefix(core) + FileName(group);
}

void CARegistry::AddEntry(CARegEntry* entry)
{
    groups[entry->GetGroup()].push_back(entry);
}

const CARegistry::EntryList& CARegistry::GroupEntries(const std::string& group) const
{
    static const EntryList none;
    auto found = groups.find(group);
    return found == groups.end() ? none : found->second;
}

void CARegistry::Init()
{
    if (FileSystem::existsShared(FileSystem::FLASH, kRegistryFolder))
        LoadCoreFiles(std::string());
    FileSystem::FindData data;
    FileSystem::SearchHandle search = FileSystem::fFirst(FileSystem::FLASH, "", data, "*");
    if (search == FileSystem::INVALID_SEARCH_HANDLE)
        return;
    do
    {
        if (data.isFile == 0 && FileSystem::existsShared(FileSystem::FLASH, data.path + "/" + kRegistryFolder))
            LoadCoreFiles(data.path);
    } while (FileSystem::fNext(search, data));
    FileSystem::fClose(search);
}

namespace
{
// Why a group file that is there gave none of its values.
std::string unreadableReason(const std::string& path, const CADataFile& file)
{
    if (FileSystem::isDirectory(FileSystem::FLASH, path))
        return "it is a folder";
    if ((file.getErrorFlags() & CADataFile::ERROR_DECIPHER) != 0)
        return "it cannot be deciphered";
    if ((file.getErrorFlags() & CADataFile::ERROR_VERSION) != 0)
        return "it is not a data file of version 1.1";
    if (!file.isValid())
        return "it cannot be opened";
    return "no value can be read from it (empty, cut or no data file)";
}

// Where the file's elements end: the offset of the first text that is neither blank nor a whole tag
// ("<" up to the ">" that closes it before any further "<"), the size of the text when it is elements up
// to its end. Attribute values hold no "<" or ">" of their own, which the writer escapes.
size_t elementsEnd(const std::string& text)
{
    size_t at = 0;
    while (true)
    {
        at = text.find_first_not_of(" \t\r\n", at);
        if (at == std::string::npos)
            return text.size();
        const size_t close = text.find('>', at);
        if (text[at] != '<' || close == std::string::npos || text.find('<', at + 1) < close)
            return at;
        at = close + 1;
    }
}

// The keys of the entries that kept their defaults, joined by ", ".
std::string keysText(const std::vector<const CARegEntry*>& entries)
{
    std::string text;
    for (const CARegEntry* entry : entries)
        text += (text.empty() ? "" : ", ") + entry->GetKey();
    return text;
}
}  // namespace

void CARegistry::LoadCoreFiles(const std::string& coreFolder)
{
    // Loaded at start, before any group file is written: what a write cut short by the program's end
    // left goes now.
    FileReplacement::RemoveLeftovers(FileSystem::FLASH, CorePrefix(coreFolder) + kRegistryFolder,
                                     FileReplacement::SHARED);
    for (auto& [group, entries] : groups)
    {
        const std::string path = CoreFileName(group, coreFolder);
        CADataFile file(FileSystem::FLASH, path, CADataFile::MODE_READ);
        std::vector<const CARegEntry*> defaulted;
        for (CARegEntry* entry : entries)
            if (!entry->LoadFromFile(file, coreFolder))
                defaulted.push_back(entry);
        // A group without stored values has no file: one that is there but gives nothing is named.
        if (defaulted.size() == entries.size() && FileSystem::exists(FileSystem::FLASH, path))
        {
            StoredFileNotice::Report("CARegistry", path, unreadableReason(path, file),
                                     "group " + group + " keeps its defaults");
            continue;
        }
        // One that was cut, or holds more than elements, gave only what stands before the fault.
        const std::string& text = file.getContent();
        const size_t end = elementsEnd(text);
        if (end != text.size())
            StoredFileNotice::Report("CARegistry", path,
                                     "it is read only up to byte " + std::to_string(end) + " of " +
                                         std::to_string(text.size()) + " (cut or damaged there)",
                                     defaulted.empty() ? "every value of group " + group + " is read"
                                                       : "the defaults stay for " + keysText(defaulted));
    }
}

std::string CARegistry::Dump()
{
    RegistryLockGuard guard;
    std::string text;
    for (const auto& [group, entries] : groups)
    {
        text += "*Group <" + group + ">\n";
        for (const CARegEntry* entry : entries)
            text += entry->Text() + "\n";
        text += "*End <" + group + ">\n";
    }
    return text;
}

std::string CARegistry::DumpGroup(const std::string& group)
{
    RegistryLockGuard guard;
    std::string text;
    for (const CARegEntry* entry : GroupEntries(group))
        text += entry->Text();
    return text;
}

bool CARegistry::consume(SigBase* signal)
{
    CARegUpdateSignal* update = signalCast<CARegUpdateSignal>(signal);
    if (update == nullptr)
        return false;
    TRACE_FLOW(registryWrite);
    DataFileHeader header;
    header.version = 1;
    for (const auto& [group, values] : update->GetChanges())
    {
        const std::string path = CoreFileName(group, update->GetCoreName());
        TRACE_STREAM(registryWrite, 1, ">> Registry WR " << path);
        {
            CADataFile file(FileSystem::FLASH, path, CADataFile::MODE_WRITE);
            if (file.isValid())
            {
                file.writeHeader(header);
                // In registration order (not the order of the entries' addresses), so that the same
                // values give the same file in every build.
                for (const CARegEntry* entry : GroupEntries(group))
                {
                    const auto value = values.find(entry);
                    if (value == values.end())
                        continue;
                    entry->WriteToFile(file, value->second);
                    TRACE_STREAM(registryWrite, 1, entry->Text());
                }
            }
            TRACE_STREAM(registryWrite, 1, "<< Registry WR " << path);
            if (!file.close())
                update->AddUnwritten(group);
        }
    }
    return false;
}
