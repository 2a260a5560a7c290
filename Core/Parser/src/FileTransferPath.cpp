#include "FileTransferPath.h"

#include "FileSystem.h"

FileTransferPath::FileTransferPath(const std::string& text)
{
    const size_t colon = text.find(':');
    const std::string name = text.substr(0, colon);
    if (colon != std::string::npos)
    {
        path = text.substr(colon + 1);
        path = path.substr(0, path.find(':'));
        if (!path.empty() && path.front() == '/')
            path.erase(0, 1);
    }
    drive = name == "RAM" ? FileSystem::RAM : name == "FLASH" ? FileSystem::FLASH : name == "USB" ? FileSystem::USB
                                                                                                   : FileSystem::NONE;
}

bool FileTransferPath::isInTransferFolder(const std::string& path)
{
    if (path.find_first_of(std::string("\\\0", 2)) != std::string::npos)
        return false;
    size_t start = 0;
    unsigned components = 0;
    for (;;)
    {
        const size_t slash = path.find('/', start);
        const std::string component = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (component.empty() || component == "." || component == "..")
            return false;
        if (components == 0 && component != FOLDER)
            return false;
        ++components;
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    return components >= 2;
}

bool FileTransferPath::mayAccess(int drive, const std::string& path)
{
    return drive == FileSystem::RAM && isInTransferFolder(path);
}
