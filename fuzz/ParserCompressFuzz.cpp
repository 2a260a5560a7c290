// The compressed form of parsed commands. An input whose first byte is 0 is taken as a compressed
// form as it could come back from storage: rebuilding it must never crash, and a command that rebuilds
// must compress and rebuild again into the same instruction. Any other input is an instruction line:
// when it parses and compresses, the bytes must rebuild into a command that compresses to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Assertion.h"
#include "ParsedCommand.h"
#include "Parser.h"
#include "RangeDefSignal.h"
#include "RegistrationSignal.h"
#include "TotabSignal.h"

namespace
{
void acceptCommand(ParsedCommand& command)
{
    command.setAck(1);
}

// Panics report forms that no longer parse; here they only return.
int ignorePanic(const char*, int, const char*)
{
    return 1;
}

// The Parser's tables, used by this thread only: the Parser's own thread is never started.
Parser& fuzzParser()
{
    static Parser* parser = [] {
        setPanicHandler(&ignorePanic);
        auto* made = new Parser();
        made->sigHandler(new RangeDefSignal("Int_0_100", "int", "0..100 STEP 1"));
        made->sigHandler(new RangeDefSignal("Fixed_Parts", "float", "-274.0;0..250 STEP 0.1;1000..2000 STEP 0.5"));
        made->sigHandler(new RangeDefSignal("Wide", "float", "0..10000000 STEP 0.000000001"));
        made->sigHandler(new RangeDefSignal("String_8", "str", "8"));
        const char* const syntaxes[] = {
            "A <in:int>",
            "A? <out:Fixed_Parts>",
            "B <in:Int_0_100><in:String_8>",
            "C [<in:float> [<in:str>]]",
            "D <in:instr>",
            "E <inout:instr>[<in:Fixed_Parts>]",
            "F <in:Wide><inout:Int_0_100><out:int>",
            "G <in:int...>",
            "~H",
        };
        int32_t token = 1;
        for (const char* syntax : syntaxes)
            made->sigHandler(new RegistrationSignal(syntax, 0x2, token++, &acceptCommand));
        return made;
    }();
    return *parser;
}

// The command rebuilt from the bytes (none when they do not rebuild), checking the bytes it reports read.
TotabSignal* rebuild(Parser& parser, const std::string& bytes)
{
    TotabSignal* rebuilt = nullptr;
    const size_t used =
        parser.uncompressTotabSignal(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), 0, rebuilt);
    if ((used == 0) != (rebuilt == nullptr) || used > bytes.size())
        abort();
    return rebuilt;
}

// A command that rebuilt compresses again, and those bytes rebuild into the same instruction. Output
// values are stored but never rebuilt, so only bytes made from a parsed command come back unchanged.
void checkStable(Parser& parser, TotabSignal& rebuilt)
{
    std::string again;
    if (!parser.compressTotabSignal(&rebuilt, again))
        abort();
    TotabSignal* second = rebuild(parser, again);
    if (second == nullptr || second->getInstruction() != rebuilt.getInstruction())
        abort();
    second->free();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > 4096)
        return 0;
    Parser& parser = fuzzParser();
    const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] == 0)
    {
        if (TotabSignal* rebuilt = rebuild(parser, rest))
        {
            checkStable(parser, *rebuilt);
            rebuilt->free();
        }
        return 0;
    }
    TotabSignal* signal = nullptr;
    int32_t error = 0;
    int32_t index = 0;
    if (!parser.parseInstruction(rest, signal, error, index))
        return 0;
    std::string bytes;
    if (parser.compressTotabSignal(signal, bytes))
    {
        TotabSignal* rebuilt = rebuild(parser, bytes);
        std::string again;
        if (rebuilt == nullptr || !parser.compressTotabSignal(rebuilt, again) || again != bytes)
            abort();
        rebuilt->free();
    }
    signal->free();
    return 0;
}
