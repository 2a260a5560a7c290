#include "USBTraceCommandFile.h"

#include "StringTokenizer.h"

namespace
{
// The file is read in pieces of this many characters, joined up to each line end.
constexpr int READ_PIECE_SIZE = 49;

bool contains(const std::string& line, const char* text)
{
    return line.find(text) != std::string::npos;
}

// The line without its line end (LF or CR LF).
std::string withoutLineEnd(const std::string& line)
{
    size_t end = line.size();
    if (end > 0 && line[end - 1] == '\n')
        --end;
    if (end > 0 && line[end - 1] == '\r')
        --end;
    return line.substr(0, end);
}

// A line of an open command section: closes it at its closing marker, else is stored as a command.
void collect(const std::string& line, const char* closingMarker, bool& open, std::vector<std::string>& commands)
{
    if (contains(line, closingMarker))
        open = false;
    else
        commands.push_back(withoutLineEnd(line));
}
}  // namespace

USBTraceCommandFile::USBTraceCommandFile(const Settings& initial) : settings(initial) {}

void USBTraceCommandFile::read(FILE* file)
{
    std::string line;
    char piece[READ_PIECE_SIZE + 1];
    while (std::fgets(piece, sizeof piece, file) != nullptr)
    {
        line += piece;
        if (!line.empty() && line.back() == '\n')
        {
            handleLine(line);
            line.clear();
        }
    }
}

void USBTraceCommandFile::handleLine(const std::string& line)
{
    if (contains(line, "//"))
        return;
    if (inConfig)
    {
        if (contains(line, "</CONFIG>"))
            inConfig = false;
        else
            configure(line);
        return;
    }
    if (inStart)
    {
        collect(line, "</START>", inStart, startCommands);
        return;
    }
    if (inEnd)
    {
        collect(line, "</END>", inEnd, endCommands);
        return;
    }
    inConfig = contains(line, "<CONFIG>");
    if (contains(line, "<START>"))
        inStart = true;
    else if (contains(line, "<END>"))
        inEnd = true;
}

void USBTraceCommandFile::configure(const std::string& line)
{
    StringTokenizer words(line, " \r\n=");
    const std::string name = words.At(0);
    if (name == "FileSizeLimit" || name == "Periode")
    {
        unsigned value = 0;
        if (words.GetUnsigned(1, value))
            (name == "FileSizeLimit" ? settings.fileSizeLimit : settings.period) = value;
    }
    else if (name == "NumFile")
    {
        int value = 0;
        if (words.GetInt(1, value))
            settings.fileCount = value;
    }
}
