#include "RunningHost.h"
#include "RunningHub.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

// Every library of the build that registers debug-shell functions or commands before the program
// runs has them in the running program: its shell functions are in "flist", its commands in the command
// table of a core. The libraries and what each registers are read from the build's library list and
// the libraries' sources, so a library that a later change adds and the program leaves out of its link
// fails here.
namespace
{
// The hosted slave cores beside the module's cores, in which the resident firmware and the hosts of the
// slave modules register their commands: a program hosts three at most, so two programs run one after
// the other.
// The resident firmware's core takes the program's serial number, so that this program is the host it
// wants.
const std::vector<std::vector<std::string>> SLAVE_ROUNDS = {
    {std::string("P5107K-R:") + RunningHost::SERIAL, "P5107K:DEAAB23102", "P5108K:DEAAB23103"},
    {"P5110K:DEAAB23104"},
};

struct Registrations
{
    std::set<std::string> functions;
    std::set<std::string> commands;
};

std::string FileText(const std::filesystem::path& path)
{
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The shell functions (the name of each usage text) and command mnemonics (the first word of each
// syntax-table entry) that the sources in folder register.
Registrations RegistrationsIn(const std::filesystem::path& folder)
{
    static const std::regex function(R"re(TraceFunction\s+\w+\s*\(\s*&?\w+\s*,\s*"(\w+)\s*\()re");
    static const std::regex command(R"re(\{\s*"([^" ]+)[^"]*"\s*,\s*[0-9]+\s*,)re");
    Registrations found;
    if (!std::filesystem::is_directory(folder))
        return found;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
    {
        if (entry.path().extension() != ".cpp")
            continue;
        const std::string text = FileText(entry.path());
        for (std::sregex_iterator each(text.begin(), text.end(), function), end; each != end; ++each)
            found.functions.insert((*each)[1]);
        if (text.find("SyntaxTableEntry") == std::string::npos)
            continue;
        for (std::sregex_iterator each(text.begin(), text.end(), command), end; each != end; ++each)
            found.commands.insert((*each)[1]);
    }
    return found;
}

// What each library of the build's list registers ("name|folder|source folder|..." a line), but the
// test-support libraries, which no program but the tests links.
std::map<std::string, Registrations> LibraryRegistrations()
{
    std::map<std::string, Registrations> libraries;
    std::istringstream lines(FileText(PELKO_LIBRARY_LIST));
    for (std::string line; std::getline(lines, line);)
    {
        std::vector<std::string> fields;
        std::istringstream parts(line);
        for (std::string field; std::getline(parts, field, '|');)
            fields.push_back(field);
        if (fields.size() < 3 || fields[0].ends_with("TestSupport"))
            continue;
        libraries[fields[0]] = RegistrationsIn(std::filesystem::path(fields[1]) / fields[2]);
    }
    return libraries;
}

// The program's shell output of the lines typed, once the shell has run them all.
std::string ShellOutput(ChildProcess& program, const std::vector<std::string>& lines)
{
    static int marks = 0;
    const std::string mark = "RegistrationsMark" + std::to_string(++marks);
    const size_t from = program.ErrorOutput().size();
    for (const std::string& line : lines)
        program.Type(line);
    // The shell runs its lines in order: the unknown word's complaint comes after everything before it.
    program.Type(mark);
    EXPECT_TRUE(program.WaitForErrorText(mark)) << program.ErrorOutput();
    return program.ErrorOutput().substr(from);
}

// The numbers of the blocks that "bshell" lists.
std::vector<int> Blocks(ChildProcess& program)
{
    std::vector<int> numbers;
    static const std::regex row(R"re(^ [ *] *([0-9]+) \| 0x)re");
    std::istringstream lines(ShellOutput(program, {"bshell"}));
    for (std::string line; std::getline(lines, line);)
    {
        std::smatch parts;
        if (std::regex_search(line, parts, row))
            numbers.push_back(std::stoi(parts[1]));
    }
    return numbers;
}

TEST(PelkoHostRegistrationsTest, EveryLibraryThatRegistersShellFunctionsOrCommandsHasThemInTheProgram)
{
    const std::map<std::string, Registrations> libraries = LibraryRegistrations();
    ASSERT_TRUE(libraries.contains("GenericHardware") && !libraries.at("GenericHardware").functions.empty())
        << "the library list " << PELKO_LIBRARY_LIST << " or the sources were not read";

    std::string functions;
    std::string commands;
    for (size_t round = 0; round < SLAVE_ROUNDS.size(); ++round)
    {
        const std::vector<std::string>& slaves = SLAVE_ROUNDS[round];
        const std::string pipe = "HostRegistrations-" + std::to_string(getpid()) + "-" + std::to_string(round);
        std::unique_ptr<ChildProcess> hub = StartHub(pipe);
        TestFolder root("PelkoHostRegistrations" + std::to_string(round));
        std::vector<std::string> arguments{"/PIPE", pipe};
        for (const std::string& slave : slaves)
            arguments.insert(arguments.end(), {"/SLAVE", slave});
        RunningHost host(root, 231, arguments);
        ASSERT_TRUE(host.Ready());
        ChildProcess& program = host.Program();
        // The hosted cores start one after another, each over its phases (its version slave alone waits
        // five seconds in phase 4): together they are given the start's bound once for each of them.
        for (const std::string& slave : slaves)
        {
            // Each hosted core's blocks are named after its type and serial ("P5107K_DEAAB23102_…").
            std::string block = slave;
            block[block.find(':')] = '_';
            EXPECT_TRUE(program.WaitForErrorTextAfter("INIT: (6) send to " + block + "Manager", 0,
                                                      RunningHost::START_WAIT_MS * static_cast<int>(slaves.size())))
                << slave << program.ErrorOutput();
        }

        functions += ShellOutput(program, {"flist"});
        // The command tables of every core, each listed in its own block with its hidden commands.
        for (const int block : Blocks(program))
            commands +=
                ShellOutput(program, {"bshell " + std::to_string(block), "ton", "call Parser_CommandTable(\"\",\"~\")"});
        if (round == 0)
        {
            // The stepper shell functions answer without a device.
            EXPECT_NE(std::string::npos,
                      ShellOutput(program, {"call OLStepperAllMotorsList()"}).find("Open Loop Motor List"))
                << program.ErrorOutput();
        }
        host.Stop();
        StopHub(hub);
    }

    for (const auto& [library, registered] : libraries)
    {
        SCOPED_TRACE(library);
        if (!registered.functions.empty())
        {
            EXPECT_TRUE(std::any_of(registered.functions.begin(), registered.functions.end(), [&](const std::string& name) {
                return std::regex_search(functions, std::regex("(^|[^A-Za-z0-9_])" + name + "\\("));
            })) << "none of its shell functions is in flist, e.g. " << *registered.functions.begin();
        }
        if (!registered.commands.empty())
        {
            EXPECT_TRUE(std::any_of(registered.commands.begin(), registered.commands.end(), [&](const std::string& name) {
                return commands.find("\n" + name + " ") != std::string::npos;
            })) << "none of its commands is in a command table, e.g. " << *registered.commands.begin();
        }
    }
}
}  // namespace
