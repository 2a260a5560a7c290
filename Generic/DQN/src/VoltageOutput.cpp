#include "VoltageOutput.h"

#include "InitSignal.h"
#include "LibraryForm.h"
#include "Parser.h"
#include "SyntaxTableEntry.h"

namespace
{
constexpr int32_t O = LIBRARY_FORM ? 37500 : 0;
constexpr const char* OWNER = "DQNProcess";
constexpr const char* EVENTS = "EventController";
constexpr uint32_t CONTROL = 0x4000;
constexpr uint32_t QUERY = 0x1;
constexpr uint32_t NON_OFFICIALS = 0x400;

const SyntaxTableEntry COMMANDS[] = {
    {"DQN:V5 <inout:Int_0_1>", 16904 + O, OWNER, nullptr, CONTROL},
    {"DQN:V24 <inout:Int_0_1>", 16905 + O, OWNER, nullptr, CONTROL},
    {"ACT:DQN:V5? <out:Int_0_1>", 16906 + O, EVENTS, nullptr, QUERY},
    {"ACT:DQN:V24? <out:Int_0_1>", 16907 + O, EVENTS, nullptr, QUERY},
    {"ACT:VOUT:LCKR? <out:String_20>", 16912 + O, OWNER, nullptr, QUERY},
    {"ACT:DQN:MODE? <out:String_32>", 16913 + O, OWNER, nullptr, QUERY},
    {"DQN:~TAG <inout:Int_0_255><inout:String_32><inout:String_32>[<inout:String_255>]", 16914 + O, OWNER, nullptr,
     NON_OFFICIALS},
    {"DQN:CLASS? <out:int>", 16915 + O, OWNER, nullptr, QUERY},
    {"DQN:~TAG? <out:Int_0_255><out:String_32><out:String_32><out:String_32>", 16916 + O, OWNER, nullptr,
     NON_OFFICIALS},
};
}  // namespace

void VoltageOutput::init(InitSignal& signal)
{
    if (signal.getPhase() == 2)
        Parser::registerSyntaxList(sizeof COMMANDS / sizeof COMMANDS[0], COMMANDS);
}

bool VoltageOutput::handleTotabSignal(TotabSignal&)
{
    return false;
}
