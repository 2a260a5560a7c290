#pragma once

#include <mutex>
#include <string>
#include <vector>

// Text entries that processes of a test add from their threads, read back in the order they came.
class EntryLog
{
public:
    void Add(const std::string& entry)
    {
        std::lock_guard<std::mutex> guard(mutex);
        entries.push_back(entry);
    }
    std::vector<std::string> Entries()
    {
        std::lock_guard<std::mutex> guard(mutex);
        return entries;
    }

private:
    std::mutex mutex;
    std::vector<std::string> entries;
};
