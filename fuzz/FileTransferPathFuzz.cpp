// Checks the path text of file-transfer requests, as controllers send it: every text that the transfer
// unit lets through names, on drive RAM, an entry strictly below the folder "FTRANS", so that no
// request reaches a file outside it, whatever the text holds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "FileSystem.h"
#include "FileTransferPath.h"

namespace
{
// The path after normalising it the way a host would: "." dropped, ".." going up, backslashes and
// slashes both separating. Answers false when it climbs above the drive.
bool normalise(const std::string& path, std::vector<std::string>& components)
{
    std::string component;
    for (size_t i = 0; i <= path.size(); ++i)
    {
        const char c = i < path.size() ? path[i] : '/';
        if (c != '/' && c != '\\')
        {
            component += c;
            continue;
        }
        if (component == "..")
        {
            if (components.empty())
                return false;
            components.pop_back();
        }
        else if (!component.empty() && component != ".")
            components.push_back(component);
        component.clear();
    }
    return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const FileTransferPath path(text);
    if (!FileTransferPath::mayAccess(path.getDrive(), path.getPath()))
        return 0;
    std::vector<std::string> components;
    if (path.getDrive() != FileSystem::RAM || !normalise(path.getPath(), components) || components.size() < 2 ||
        components.front() != FileTransferPath::FOLDER || path.getPath().find('\0') != std::string::npos)
        std::abort();
    return 0;
}
