/*
 * Turns tables of keywords and arguments into sequencer lists and sends each to the parser
 * process. Every list passes through writeList, which feeds one writer element by element and
 * executes it at the end. The lists refer to each other by number: -2 calls -13 and then, by
 * condition, -50 or -51, which both use -57 and -58. Numbers such as 107 and 303 are also shared
 * between lists, so a change to one has to be checked against the others.
 */
#include "SamplerLists.h"

#include "CosyListWriter.h"

#include <initializer_list>
#include <string>
#include <variant>

namespace
{
// An element: its keyword and its arguments, numbers or literal texts.
using Argument = std::variant<int32_t, double, const char*>;
// The initializer lists only view their arrays, which last until the writeList call ends, so an
// Element must not be kept longer.
struct Element
{
    const char* keyword;
    std::initializer_list<Argument> arguments = {};
};

void writeList(int32_t number, const char* name, std::initializer_list<Element> elements, int32_t parserPid)
{
    CosyListWriter writer(number, name);
    for (const Element& element : elements)
    {
        writer.add(element.keyword);
        bool first = true;
        for (const Argument& argument : element.arguments)
        {
            // The writer puts the comma before an element's first argument; the others need their own.
            if (!first)
                writer.add(",");
            first = false;
            // The literal's type picks the call: 6.0 is a double and goes to addFloat, while 6
            // would be an int32_t and go to addInt.
            if (const auto* integer = std::get_if<int32_t>(&argument))
                writer.addInt(*integer);
            else if (const auto* real = std::get_if<double>(&argument))
                writer.addFloat(*real);
            else
                writer.add(std::get<const char*>(argument));
        }
    }
    writer.execute(parserPid);
}
}  // namespace

void SamplerLists::write(int32_t parserPid)
{
    // Of 101 to 108, all incremented first, only 107 is not decremented here: -50 and -56 do that.
    // The call of -13 has to stay ahead of the tests of 80103 and 80104, because -13 clears both.
    writeList(-2, "CLST_G_MAIN",
              {{"cosy:inc", {101, 101}}, {"cosy:inc", {102, 102}}, {"cosy:inc", {103, 103}}, {"cosy:inc", {104, 104}},
               {"cosy:inc", {105, 105}}, {"cosy:inc", {106, 106}}, {"cosy:inc", {107, 107}}, {"cosy:inc", {108, 108}},
               {"cosy:synp"}, {"cosy:dec", {101, 101}}, {"cosy:sync", {101}}, {"cosy:call", {-13}},
               {"cosy:clr", {303}}, {"cosy:dec", {108, 108}}, {"cosy:dec", {102, 102}}, {"cosy:sync", {102}},
               {"cosy:dec", {103, 103}}, {"cosy:sync", {103}}, {"cosy:iseq", {"'REMO:PREP'"}}, {"cosy:wait", {0.6}},
               {"cosy:dec", {104, 104}}, {"cosy:sync", {104}}, {"cosy:iseq", {"'WRMR -1'"}}, {"cosy:dec", {105, 105}},
               {"cosy:sync", {105}}, {"cosy:dec", {106, 106}}, {"cosy:sync", {106}},
               {"cosy:iseq", {"'SAMPLE:INJ:MODEQ'"}}, {"cosy:iseq", {"'SAMPLE:STATE 1'"}}, {"cosy:if", {80103}},
               {"cosy:call", {-50}}, {"cosy:fi"}, {"cosy:if", {80104}}, {"cosy:call", {-51}}, {"cosy:fi"},
               {"cosy:iseq", {"'SAMPLE:STATE 0'"}}},
              parserPid);
    writeList(-13, "CLST_CLEAN_UP",
              {{"cosy:clr", {80001}}, {"cosy:clr", {80002}}, {"cosy:clr", {80003}}, {"cosy:clr", {80101}},
               {"cosy:clr", {80102}}, {"cosy:clr", {80103}}, {"cosy:clr", {80104}}},
              parserPid);
    // Decrements 107 before it calls -57, whose first step syncs on that number.
    writeList(-50, "CLST_BLANK_RUN",
              {{"cosy:dec", {107, 107}}, {"cosy:if", {108}}, {"cosy:iseq", {"'remo:strt'"}}, {"cosy:fi"},
               {"cosy:call", {-57}}, {"cosy:call", {-58}}},
              parserPid);
    // Each number given to cosy:run, 80001 to 80003, is synced on before the list ends. -58 is
    // started here with cosy:run under 80003, where -50 calls it.
    writeList(-51, "CLST_STANDARD_RUN",
              {{"cosy:run", {-6, 80001}}, {"cosy:sync", {80001, 80101, 0}}, {"cosy:ifn", {107}}, {"cosy:call", {-56}},
               {"cosy:fi"}, {"cosy:call", {-57}}, {"cosy:run", {-55, 80002}}, {"cosy:run", {-58, 80003}},
               {"cosy:sync", {80001}}, {"cosy:iseq", {"'SAMPLE:STATE 2'"}}, {"cosy:sync", {80002}},
               {"cosy:sync", {80003}}},
              parserPid);
    // Hands over 303 with 'run'; -58 begins by syncing on 303, and -2 clears it ahead of both run
    // lists.
    writeList(-57, "CLST_BEGIN_RUN", {{"cosy:sync", {107}}, {"cosy:sync", {108}}, {"cosy:ipar", {"'run'", 303}}},
              parserPid);
    writeList(-58, "CLST_END_RUN",
              {{"cosy:sync", {303}}, {"cosy:iseq", {"'stpr'"}}, {"cosy:iseq", {"'remo:stop'"}},
               {"cosy:iseq", {"'rpst'"}}},
              parserPid);
    writeList(-55, "CLST_MISSING_VIAL",
              {{"cosy:if", {80102}}, {"cosy:wait", {6.0}}, {"cosy:iseq", {"'stpr'"}}, {"cosy:fi"}}, parserPid);
    writeList(-56, "CLST_FINISH_INJECT",
              {{"cosy:if", {108}}, {"cosy:ifn", {80101}}, {"cosy:trc", {"'TODO: add pelko sampler injection'"}},
               {"cosy:fi"}, {"cosy:dec", {107, 107}}, {"cosy:else"}, {"cosy:dec", {107, 107}}, {"cosy:fi"}},
              parserPid);
    writeList(-4, "CLST_INJ_DEFAULT_PROG", {{"cosy:trc", {"'TODO: add pelko sampler InjProg'"}}}, parserPid);
    writeList(-6, "CLST_INJ_PROG_PLACEHOLDER", {{"cosy:wait", {0.01}}}, parserPid);
}
