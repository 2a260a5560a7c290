#pragma once

#include "TraceForced.h"

#include <mutex>
#include <string>
#include <vector>

// Collects the forced trace lines of every thread while it lives (no trace server may run meanwhile).
// The test's thread makes, reads and drops it; the forced lines of any thread reach it.
class FileSystemForcedLines
{
public:
    FileSystemForcedLines()
    {
        std::lock_guard<std::mutex> guard(Lock());
        Lines().clear();
        SetTraceForcedReceiver(&Receive);
    }
    ~FileSystemForcedLines() { SetTraceForcedReceiver(nullptr); }
    FileSystemForcedLines(const FileSystemForcedLines&) = delete;
    FileSystemForcedLines& operator=(const FileSystemForcedLines&) = delete;

    // The lines collected so far, in their order.
    std::vector<std::string> Get() const
    {
        std::lock_guard<std::mutex> guard(Lock());
        return Lines();
    }
    // The lines collected since the last call.
    std::vector<std::string> Take()
    {
        std::lock_guard<std::mutex> guard(Lock());
        std::vector<std::string> taken;
        taken.swap(Lines());
        return taken;
    }

private:
    static void Receive(const char*, int, const std::string& text)
    {
        std::lock_guard<std::mutex> guard(Lock());
        Lines().push_back(text);
    }
    static std::mutex& Lock()
    {
        static std::mutex lock;
        return lock;
    }
    static std::vector<std::string>& Lines()
    {
        static std::vector<std::string> lines;
        return lines;
    }
};
