/*
 * Marks a cold start in the version file under the program folder by rewriting one value line and
 * putting the finished text in place of the old file. RequestColdStart reads the whole file,
 * passes it through WithColdStartRequested, writes the result beside the original and renames it
 * over it. Failures come back as false with a reason that names the path.
 */
#include "ColdStartFile.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

std::string ColdStartFile::PathIn(const std::string& programFolder)
{
    return programFolder + "/FLASH/VersInfo.txt";
}

// The marker and its value stand on two lines: "A\r\nColdStart\r\nfalse\r\n" becomes
// "A\nColdStart\ntrue\n". Text without the marker keeps its lines.
std::string ColdStartFile::WithColdStartRequested(const std::string& text)
{
    std::istringstream lines(text);
    std::string result;
    std::string line;
    bool afterColdStart = false;
    while (std::getline(lines, line))
    {
        // Lines written with "\r\n" read as their text, as a text-mode read would give them.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        result += afterColdStart ? std::string("true") : line;
        result += '\n';
        afterColdStart = line == "ColdStart";
    }
    return result;
}

bool ColdStartFile::RequestColdStart(const std::string& path, std::string& error)
{
    std::string text;
    std::error_code code;
    if (std::filesystem::exists(path, code))
    {
        if (!std::filesystem::is_regular_file(path, code))
        {
            error = path + " is not a file";
            return false;
        }
        std::ifstream in(path, std::ios::binary);
        if (!in)
        {
            error = path + " cannot be read: " + std::strerror(errno);
            return false;
        }
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (in.bad())
        {
            error = path + " cannot be read";
            return false;
        }
    }
    // Written to a sibling first, so a failed write leaves the existing file as it was.
    const std::string temporary = path + ".new";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out)
        {
            error = path + " cannot be written: " + std::strerror(errno);
            return false;
        }
        out << WithColdStartRequested(text);
        // Closing flushes the buffer, so the check below also catches errors that the destructor
        // would swallow.
        out.close();
        if (!out)
        {
            error = path + " cannot be written";
            std::filesystem::remove(temporary, code);
            return false;
        }
    }
    std::filesystem::rename(temporary, path, code);
    if (code)
    {
        error = path + " cannot be replaced: " + code.message();
        std::filesystem::remove(temporary, code);
        return false;
    }
    return true;
}
