// Parses arbitrary instruction lines, as controllers send them, against a small command table with
// every parameter kind (integers, fixed point, strings, repeatable and optional parameters, nested
// instructions). Checks that every line is either refused with one of the Parser's reply codes or gives
// a parsed command whose answer text can be built, and that nothing leaks or overflows on the way.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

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

// The Parser's tables, used by this thread only: the Parser's own thread is never started.
Parser& fuzzParser()
{
    static Parser* parser = [] {
        auto* made = new Parser();
        made->sigHandler(new RangeDefSignal("Int_0_100", "int", "0..100 STEP 1"));
        made->sigHandler(new RangeDefSignal("Fixed_0_250_1", "float", "-274.0;0..250 STEP 0.1"));
        made->sigHandler(new RangeDefSignal("String_8", "str", "8"));
        const char* const syntaxes[] = {
            "A <in:int>",
            "A? <out:Fixed_0_250_1>",
            "B <in:Int_0_100...><in:String_8>",
            "C [<in:float> [<in:str>]]",
            "D <in:instr...>",
            "E <inout:instr>[<in:Fixed_0_250_1>]",
            "~F",
        };
        int32_t token = 1;
        for (const char* syntax : syntaxes)
            made->sigHandler(new RegistrationSignal(syntax, 0x2, token++, &acceptCommand));
        return made;
    }();
    return *parser;
}

bool knownCode(int32_t code)
{
    if (code >= Parser::ERROR_NESTED)
        code -= Parser::ERROR_NESTED;
    return code == Parser::ERROR_SYNTAX || code == Parser::ERROR_RANGE || code == Parser::ERROR_UNKNOWN;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096)
        return 0;
    Parser& parser = fuzzParser();
    const std::string line(reinterpret_cast<const char*>(data), size);
    TotabSignal* signal = nullptr;
    int32_t error = 0;
    int32_t index = 0;
    if (parser.parseInstruction(line, signal, error, index))
    {
        if (signal == nullptr || index <= 0)
            abort();
        std::string answer;
        signal->appendReplyText(answer);
        TotabSignal* copy = signalCast<TotabSignal>(signal->clone());
        if (copy == nullptr || copy->argCount() != signal->argCount())
            abort();
        copy->free();
        signal->free();
    }
    else if (signal != nullptr || !knownCode(error))
    {
        abort();
    }
    return 0;
}
