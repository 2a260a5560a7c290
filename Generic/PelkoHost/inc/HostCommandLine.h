#pragma once

#include <string>
#include <vector>

class CmdLineParams;

// What the host dialog reads of the program's command line: the window caption ("/TITLE"), the help
// request ("/?"), the automatic start ("/AUTOSTART"), the web link ("/IPADDR", "/HOSTNAME", "/WEBPORT")
// and the file-system root folder ("/ROOTDIR"). Options are searched in an upper-case copy of the
// arguments; values are taken from the unchanged text. The program path itself is not searched: on
// this host it is a "/" path that could hold an option's letters. Made on the main thread before the
// dialog; then any thread may read it.
class HostCommandLine
{
public:
    // Default port of the web link.
    static constexpr const char* DEFAULT_WEB_PORT = "80";

    // programWord: the command line's first word as given; arguments: the rest of the line (the words
    // after it, joined with single blanks); programPath: the program's full path.
    HostCommandLine(const std::string& programWord, const std::string& arguments, const std::string& programPath);

    // The caption after "/TITLE" (empty when none is given or it has no value).
    const std::string& Title() const { return title; }
    bool HelpRequested() const { return helpRequested; }
    bool AutoStart() const { return autoStart; }
    // "http://" + host + ":" + port + "/".
    const std::string& WebUrl() const { return webUrl; }
    // Whether some word equals "/ROOTDIR": such an instance takes no single-instance lock.
    bool HasRootDirWord() const { return rootDirWord; }
    // The file-system root ("/"-terminated folder) from "/ROOTDIR"; empty when none is given.
    const std::string& RootFolder() const { return rootFolder; }
    // The program's folder: the program path cut before its last "/".
    const std::string& ProgramFolder() const { return programFolder; }
    // Notes on option values that cannot be used as given, one line each.
    const std::vector<std::string>& Problems() const { return problems; }

    // The help box's text, "\n"-separated and -terminated.
    static const char* HelpText();

private:
    void ReadTitle(const std::string& arguments, const std::string& upper);
    void ReadWebUrl(const CmdLineParams& words);
    void ReadRootFolder(const CmdLineParams& words);

    std::string title;
    bool helpRequested = false;
    bool autoStart = false;
    std::string webUrl;
    bool rootDirWord = false;
    std::string rootFolder;
    std::string programFolder;
    std::vector<std::string> problems;
};
