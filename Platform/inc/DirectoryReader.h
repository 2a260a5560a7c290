#pragma once

#include <cstdint>
#include <string>

// Reads the entries of one host folder in the host's order. "." and ".." may come anywhere in that
// order; they are hidden on every read. Each object is used by one thread at a time.
class DirectoryReader
{
public:
    struct Entry
    {
        std::string name;
        // A link is never a folder, so that walks of a tree do not follow it; its other fields are
        // those of its target when the target exists.
        bool isFolder = false;
        uint64_t size = 0;        // bytes
        int64_t timeCreate = 0;   // seconds since 1970; the status-change time where no birth time is kept
        int64_t timeAccess = 0;
        int64_t timeWrite = 0;
        bool readOnly = false;    // the owner may not write it
    };

    // Opens the folder; IsOpen tells whether that worked.
    explicit DirectoryReader(const std::string& folder);
    ~DirectoryReader();
    DirectoryReader(const DirectoryReader&) = delete;
    DirectoryReader& operator=(const DirectoryReader&) = delete;

    bool IsOpen() const;
    // The next entry; false when none is left (or the folder is not open).
    bool Next(Entry& entry);
    // Ends the reading; true when the host closed the folder without error. Later reads find nothing.
    bool Close();

private:
    struct Folder;
    Folder* folder;
};
