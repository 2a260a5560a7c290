#include "HostCommandLine.h"

#include "CmdLineParams.h"
#include "TextHelper.h"

#include <cctype>

namespace
{
const std::string TITLE_OPTION = "/TITLE";
const std::string ROOTDIR_OPTION = "/ROOTDIR";

bool IsPortNumber(const std::string& text)
{
    if (text.empty() || text.size() > 5)
        return false;
    for (char c : text)
    {
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
    }
    const long port = std::stol(text);
    return port >= 1 && port <= 65535;
}
}  // namespace

HostCommandLine::HostCommandLine(const std::string& programWord, const std::string& arguments,
                                 const std::string& programPath)
{
    const size_t lastSlash = programPath.rfind('/');
    programFolder = lastSlash == std::string::npos ? std::string(".") : programPath.substr(0, lastSlash);
    const std::string upper = ToUpper(arguments);
    ReadTitle(arguments, upper);
    helpRequested = upper.find("/?") != std::string::npos;
    autoStart = upper.find("/AUTOSTART") != std::string::npos;
    const CmdLineParams words(arguments.empty() ? programWord : programWord + " " + arguments);
    ReadWebUrl(words);
    ReadRootFolder(words);
}

const char* HostCommandLine::HelpText()
{
    return "command line options:\n"
           "   /?                         - show this help screen\n"
           "   /TITLE <windowCaption>     - window caption of simulator\n"
           "   /AUTOSTART                 - automatically start simulator\n"
           "   /NOCAP                     - disable CAP functionality\n"
           "   /SERIAL   <serial number>  - serial number to use\n"
           "   /IPADDR   <ip address>     - ip address in dotted notation\n"
           "   /HOSTNAME <host name>      - host name for this simulator\n"
           "   /ROOTDIR <root directory>  - file system root directory\n"
           "   /PIPE <pipe name>          - name of VirtualCanPipe\n"
           "   /SLAVE <type:serial>       - start slave of type with serial\n"
           "   /WEBDIR <web directory>    - web sources root directory\n"
           "   /WEBPORT <port number>     - web port number, default is 80\n";
}

void HostCommandLine::ReadTitle(const std::string& arguments, const std::string& upper)
{
    const size_t option = upper.find(TITLE_OPTION);
    if (option == std::string::npos)
        return;
    // The caption begins after the option and its blank and ends before the blank that precedes the
    // next option.
    const size_t begin = option + TITLE_OPTION.size() + 1;
    const size_t nextOption = begin < arguments.size() ? arguments.find('/', begin) : std::string::npos;
    const size_t end = nextOption == std::string::npos ? arguments.size() : nextOption - 1;
    if (begin < end)
        title = arguments.substr(begin, end - begin);
    if (title.empty())
        problems.push_back("/TITLE has no caption; the window keeps its own caption");
}

void HostCommandLine::ReadWebUrl(const CmdLineParams& params)
{
    std::string host = "localhost";
    if (auto [address, found] = params.GetValue("/IPADDR"); found)
        host = address;
    else if (auto [name, named] = params.GetValue("/HOSTNAME"); named)
        host = name;
    std::string port = DEFAULT_WEB_PORT;
    if (auto [value, found] = params.GetValue("/WEBPORT"); found)
    {
        if (IsPortNumber(value))
            port = value;
        else
            problems.push_back("/WEBPORT " + value + " is not a port number (1 to 65535); the web link uses port " +
                               DEFAULT_WEB_PORT);
    }
    webUrl = "http://" + host + ":" + port + "/";
}

void HostCommandLine::ReadRootFolder(const CmdLineParams& params)
{
    const std::vector<std::string>& words = params.GetWords();
    std::string folder;
    for (size_t index = 1; index < words.size(); ++index)
    {
        if (words[index] != ROOTDIR_OPTION)
            continue;
        rootDirWord = true;
        if (index + 1 < words.size())
            folder = words[index + 1];
        else
            problems.push_back("/ROOTDIR has no folder; the program's folder is the root");
    }
    if (folder.empty())
        return;
    if (folder[0] != '/')
        folder = programFolder + "/" + folder;
    rootFolder = folder + "/";
}
