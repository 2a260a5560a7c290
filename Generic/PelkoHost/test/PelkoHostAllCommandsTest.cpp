#include "RunningHost.h"
#include "RunningSlaveHost.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <ostream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

// A core answers every command of its command table, whatever its arguments: each mnemonic that the
// core's parser lists is sent bare as a query and as a setting with 1 and with 0, and each syntax with
// its parameters as 1 and as 0; every line is answered "RA" or "RE" with its code, none ends the program
// or panics it. The syntaxes are the ones the running program lists ("Parser_CommandTable"), hidden ones
// too, so a command added later is swept as well. One test for each module core and each hosted type.
// The one line left out is the parser's own forced fatal error, which ends the program by design.
namespace
{
struct SweptCore
{
    // The core's type; a hosted core's is also the one slave of the program.
    const char* type;
    bool hosted;
    unsigned address;
};

const SweptCore SWEPT_CORES[] = {
    {"P5162K", false, 241}, {"P5163K", false, 242}, {"P5107K", true, 243}, {"P5108K", true, 244},
    {"P5109K", true, 245},  {"P5110K", true, 246},  {"P5111K", true, 247}, {"P5112K", true, 248},
    {"P5113K", true, 249},  {"P5107K-R", true, 250},
};

void PrintTo(const SweptCore& core, std::ostream* out) { *out << core.type; }

// Ends the program by design: the platform's fatal-error routine.
constexpr char FATAL_ERROR_COMMAND[] = "~PARSER:ERROR";
// What a panic writes as it ends the program.
constexpr char PANIC_LINE[] = "PANIC occured";

// The block of the core: "<type>_<serial>" for a hosted core, "<type>_Local" for a module core, as
// "bshell" lists them; 0 when it is not listed.
int BlockOf(ChildProcess& program, const std::string& name)
{
    const std::string listing = RunningHost::ShellCallsOutput(program, {"bshell"});
    std::smatch row;
    if (!std::regex_search(listing, row, std::regex("\n [ *] *([0-9]+) \\| 0x[0-9A-Fa-f]+ \\| " + name + "\n")))
        return 0;
    return std::stoi(row[1]);
}

// The syntaxes of the command table that the block's parser lists, one a line with the owner's name at
// its end: the mnemonic as registered and its parameters ("<inout:int>", "[<in:str>]" ...).
struct ListedSyntax
{
    std::string mnemonic;
    std::string parameters;
};

std::vector<ListedSyntax> ListedSyntaxes(ChildProcess& program, int block)
{
    const std::string listing = RunningHost::ShellCallsOutput(
        program, {"bshell " + std::to_string(block), "ton", "call Parser_CommandTable(\"\",\"~\")"});
    static const std::regex syntaxLine(R"re(^([A-Za-z~*][^ <\[]*)((?: [<\[][^ ]*)*) +[A-Za-z][A-Za-z0-9_]*$)re");
    std::vector<ListedSyntax> syntaxes;
    std::istringstream lines(listing);
    for (std::string line; std::getline(lines, line);)
    {
        std::smatch parts;
        if (std::regex_match(line, parts, syntaxLine))
            syntaxes.push_back({parts[1], parts[2]});
    }
    return syntaxes;
}

// The syntax's instruction with each parameter that it takes (an "in" or "inout" one; of the optional
// groups too when optionalToo) given the value, quoted for a text parameter.
std::string WithParameters(const ListedSyntax& syntax, const std::string& value, bool optionalToo)
{
    std::string arguments;
    int optional = 0;
    static const std::regex token(R"re(\[|\]|<(in|inout|out):([^>]*)>)re");
    static const std::regex text("^(str|String_|instr).*");
    for (std::sregex_iterator each(syntax.parameters.begin(), syntax.parameters.end(), token), end; each != end;
         ++each)
    {
        const std::string part = each->str();
        if (part == "[")
            ++optional;
        else if (part == "]")
            --optional;
        else if ((optional == 0 || optionalToo) && (*each)[1] != "out")
            arguments += (arguments.empty() ? " " : ",") +
                         (std::regex_match((*each)[2].str(), text) ? "\"" + value + "\"" : value);
    }
    return syntax.mnemonic + arguments;
}

// What the sweep sends for the syntaxes, each line once, in the table's order: every mnemonic (without its
// query mark) bare as a query and as a setting with 1 and with 0, then every syntax with all the
// parameters it needs as 1 and as 0, then with its optional ones too. The parser's forced fatal error
// is left out.
std::vector<std::string> SweepLines(const std::vector<ListedSyntax>& syntaxes)
{
    std::vector<std::string> lines;
    std::set<std::string> taken;
    const auto add = [&](const std::string& line) {
        if (line.rfind(FATAL_ERROR_COMMAND, 0) != 0 && taken.insert(line).second)
            lines.push_back(line);
    };
    for (const ListedSyntax& syntax : syntaxes)
    {
        const std::string mnemonic =
            syntax.mnemonic.ends_with("?") ? syntax.mnemonic.substr(0, syntax.mnemonic.size() - 1) : syntax.mnemonic;
        for (const char* form : {"?", " 1", " 0"})
            add(mnemonic + form);
    }
    for (const bool optionalToo : {false, true})
        for (const ListedSyntax& syntax : syntaxes)
            for (const char* value : {"1", "0"})
                add(WithParameters(syntax, value, optionalToo));
    return lines;
}

class PelkoHostAllCommandsTest : public ::testing::TestWithParam<SweptCore>
{};

TEST_P(PelkoHostAllCommandsTest, EveryListedCommandIsAnsweredAndTheProgramRuns)
{
    const SweptCore& core = GetParam();
    const std::vector<std::string> slaves = core.hosted ? std::vector<std::string>{core.type} : std::vector<std::string>{};
    RunningSlaveHost running(std::string("PelkoHostAllCommands") + core.type, core.address, slaves);
    ASSERT_TRUE(running.ready);
    ChildProcess& program = running.host.Program();
    const std::string blockName =
        std::string(core.type) + "_" + (core.hosted ? RunningSlaveHost::SlaveSerial(0) : std::string("Local"));
    const int block = BlockOf(program, blockName);
    ASSERT_NE(0, block) << blockName << program.ErrorOutput();
    const std::vector<ListedSyntax> syntaxes = ListedSyntaxes(program, block);
    ASSERT_FALSE(syntaxes.empty()) << program.ErrorOutput();
    const std::vector<std::string> lines = SweepLines(syntaxes);

    HostController controller(running.host);
    const uint16_t unit = controller.OpenOnceKnown(core.type, "IN");
    ASSERT_NE(HostController::REFUSED, unit);
    const size_t sweepFrom = program.ErrorOutput().size();
    static const std::regex answered("^R[AE] [0-9]{5}( [^\n]*)?$");
    std::vector<std::string> unanswered;
    size_t sent = 0;
    const auto started = std::chrono::steady_clock::now();
    for (const std::string& line : lines)
    {
        ++sent;
        const std::string answer = controller.Ask(unit, line);
        if (!std::regex_match(answer, answered))
            unanswered.push_back(line + " -> " + ::testing::PrintToString(answer));
        if (controller.Ended())
            break;
    }
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    std::ostringstream failures;
    for (const std::string& each : unanswered)
        failures << each << "\n";
    RecordProperty("syntaxes", static_cast<int>(syntaxes.size()));
    RecordProperty("lines", static_cast<int>(sent));
    RecordProperty("sweepMs", static_cast<int>(took.count()));
    EXPECT_TRUE(unanswered.empty()) << unanswered.size() << " unanswered:\n" << failures.str();
    EXPECT_FALSE(controller.Ended());
    const int exit = running.host.Stop();
    // What the program wrote from the sweep on, and the report of a panic that ended it.
    const std::string output = program.ErrorOutput().substr(sweepFrom);
    const std::string report = TestFolder::Read(running.host.Root() + "/AssertionBufferPC.txt");
    EXPECT_EQ(std::string::npos, output.find(PANIC_LINE)) << report << output;
    EXPECT_TRUE(WIFEXITED(exit) && WEXITSTATUS(exit) == 0) << exit << "\n" << report;
}

INSTANTIATE_TEST_SUITE_P(EveryCore, PelkoHostAllCommandsTest, ::testing::ValuesIn(SWEPT_CORES),
                         [](const ::testing::TestParamInfo<SweptCore>& info) {
                             // A resident firmware's type ends in "-R", which a test name may not hold.
                             return std::regex_replace(info.param.type, std::regex("-"), "_");
                         });
}  // namespace
