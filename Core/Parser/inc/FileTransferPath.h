#pragma once

#include <string>

// The path text of a file-transfer request: a drive name, ":" and a path on that drive. Transfers may
// reach only what lies under the folder "FTRANS" of drive "RAM".
class FileTransferPath
{
public:
    // The folder of the transfers on drive RAM.
    static constexpr const char* FOLDER = "FTRANS";

    // Splits the text at its first ":" (a second ":" ends the path): the drive named before it ("RAM" 3,
    // "FLASH" 2, "USB" 1, any other 0) and the path after it without one leading "/".
    explicit FileTransferPath(const std::string& text);

    int getDrive() const { return drive; }
    const std::string& getPath() const { return path; }

    // Whether the path names an entry under FOLDER: "FTRANS" and at least one more component, no
    // component empty, "." or "..", and no backslash or zero byte. Anything else could leave the folder.
    static bool isInTransferFolder(const std::string& path);
    // A request may touch the path of the drive: drive RAM and a path in the transfer folder.
    static bool mayAccess(int drive, const std::string& path);

private:
    int drive;
    std::string path;
};
