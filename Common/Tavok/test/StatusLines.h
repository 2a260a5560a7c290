#pragma once

#include <mutex>
#include <string>
#include <utility>
#include <vector>

// The status lines of the command handler, kept by a callback that a test installs
// (CommandHandler::setStatusCallback); any thread reports, the test's thread takes them.
inline std::mutex statusLock;
inline std::vector<std::pair<std::string, std::string>> statusLines;

inline void RecordStatus(const char* tag, const std::string& line)
{
    std::lock_guard<std::mutex> guard(statusLock);
    // The time stamp "dd.mm.yyyy hh:mm:ss" and two blanks come first.
    statusLines.emplace_back(tag, line.size() > 21 ? line.substr(21) : line);
}

inline std::vector<std::pair<std::string, std::string>> TakeStatus()
{
    std::lock_guard<std::mutex> guard(statusLock);
    std::vector<std::pair<std::string, std::string>> taken;
    taken.swap(statusLines);
    return taken;
}
