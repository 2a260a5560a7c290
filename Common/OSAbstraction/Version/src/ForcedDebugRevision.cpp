#include "ForcedDebugRevision.h"

#include "FileSystem.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>

const char* const ForcedDebugRevision::FILE_NAME = "forceDbgRev.txt";

namespace
{
std::mutex& answerLock()
{
    static std::mutex mutex;
    return mutex;
}

std::optional<bool>& answerOfThisRun()
{
    static std::optional<bool> answer;
    return answer;
}

bool fileNames(const std::string& revision)
{
    FILE* file = FileSystem::fopenShared(FileSystem::FLASH, ForcedDebugRevision::FILE_NAME, "r");
    if (file == nullptr)
        return false;
    const std::string wanted = revision.substr(1);
    bool found = false;
    char line[100];
    while (!found && std::fgets(line, sizeof(line), file) != nullptr)
        found = std::strstr(line, wanted.c_str()) != nullptr;
    (void)FileSystem::fclose(file);  // read only: a failed close loses nothing
    if (!found)
        FileSystem::removeShared(FileSystem::FLASH, ForcedDebugRevision::FILE_NAME);
    return found;
}
} // namespace

bool ForcedDebugRevision::IsForced(const std::string& revision)
{
    std::lock_guard<std::mutex> guard(answerLock());
    std::optional<bool>& answer = answerOfThisRun();
    if (!answer.has_value())
    {
        if (revision.size() < 2)
            return false;
        answer = fileNames(revision);
    }
    return *answer;
}

void ForcedDebugRevision::Enable(const std::string& revision)
{
    FILE* file = FileSystem::fopenShared(FileSystem::FLASH, FILE_NAME, "w");
    if (file == nullptr)
        return;
    std::fprintf(file, "%s\n", revision.c_str());
    (void)FileSystem::fclose(file);  // as a failed open, a failed close leaves debug mode off; fclose traces it
}

void ForcedDebugRevision::Disable()
{
    FileSystem::removeShared(FileSystem::FLASH, FILE_NAME);
}

void ForcedDebugRevision::Forget()
{
    std::lock_guard<std::mutex> guard(answerLock());
    answerOfThisRun().reset();
}
