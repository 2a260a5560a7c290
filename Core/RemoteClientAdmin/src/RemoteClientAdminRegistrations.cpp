// What the administration registers in INIT phase 2 (the event controller's rules for its ready state,
// the setup commands and the list keywords), and the private not-ready bits that a module asks for.
#include "RemoteClientAdminProcess.h"

#include "Assertion.h"
#include "GenericUtils.h"
#include "LibraryForm.h"
#include "OSUtilSignal.h"
#include "Parser.h"
#include "RBERegistrationSignal.h"
#include "RegisterListing.h"
#include "RegisterNotReadyBitSig.h"
#include "RegisterStartFilterSig.h"
#include "RuleBaseEntry.h"
#include "STMRegistrationSignal.h"
#include "State.h"
#include "StateChangeAction.h"
#include "StateMachine.h"
#include "SyntaxTableEntry.h"
#include "TraceForced.h"

#include <string>

namespace
{
// The parser's occupancy class "System Variables".
constexpr uint32_t OCCUPY_SYSTEM_VARIABLES = 0x8;
constexpr const char* FILTER_NAME = "RemoteServerMissing";

const SyntaxTableEntry commands[] = {
    {"REMOTECLIENT:SETUP <inout:String_255><inout:String_255>[<inout:Int_1_100>]",
     LIBRARY_FORM ? RemoteClientAdminProcess::TOKEN_LIBRARY_SETUP : RemoteClientAdminProcess::TOKEN_SETUP,
     "RemoteClientAdminProcess", nullptr, OCCUPY_SYSTEM_VARIABLES},
    {"REMOTECLIENT:TEARDOWN [<inout:String_255>[<inout:String_255>]]",
     LIBRARY_FORM ? RemoteClientAdminProcess::TOKEN_LIBRARY_TEARDOWN : RemoteClientAdminProcess::TOKEN_TEARDOWN,
     "RemoteClientAdminProcess", nullptr, OCCUPY_SYSTEM_VARIABLES},
};

const char* const keywords[] = {"RCA_REMOTE_SERVICES",        "RCA_POSSIBLE_SERVERS",
                                "RCA_POSSIBLE_SERVERS:",      "RCA_CONFIGURED_SERVERS",
                                "RCA_CONFIGURED_SERVERS:",    "RCA_MISSING_SERVERS",
                                "RCA_MISSING_SERVERS:",       "RCA_NOTREADY",
                                "RCA_CONFIGURED_SERVERS_IDX", "RCA_CONFIGURED_SERVERS_IDX:",
                                "RCA_MISSING_SERVERS_IDX",    "RCA_MISSING_SERVERS_IDX:"};

RuleBaseEntry* rule(int32_t trigger, bool set)
{
    auto* entry = new RuleBaseEntry(trigger);
    for (int32_t condition :
         {RemoteClientAdminProcess::CONDITION_MISSING, RemoteClientAdminProcess::CONDITION_PRIVATE_MISSING})
    {
        if (set)
            entry->addAction(new SetCondition(condition));
        else
            entry->addAction(new ClearCondition(condition));
    }
    return entry;
}
}  // namespace

void RemoteClientAdminProcess::registerReadyRules(int32_t eventControllerPid)
{
    OSUtil::Send(new RBERegistrationSignal(rule(TRIGGER_READY, false)), eventControllerPid);
    OSUtil::Send(new RBERegistrationSignal(rule(TRIGGER_NOT_READY, true)), eventControllerPid);
    auto* machine = new StateMachine("RemoteClientNotReady_STM");
    auto* missing = new State("RemoteServerMissing");
    missing->setConditions(State::allTrue, {CONDITION_MISSING, CONDITION_PRIVATE_MISSING});
    machine->addState(missing);
    machine->addState(new State("RemoteClientAdmin_Ready"));
    OSUtil::Send(new STMRegistrationSignal(machine), eventControllerPid);
    GenericUtils::RegisterNotReadyConditionUnchecked(NOT_READY_TEXT, CONDITION_MISSING, NOT_READY_BIT, NOT_READY_BIT);
    GenericUtils::RegisterFilter(FILTER_NAME, CONDITION_MISSING, START_REPLY_CODE, START_EVENT, NOT_READY_BIT,
                                 NOT_READY_TEXT, -1);
}

void RemoteClientAdminProcess::registerCommands()
{
    Parser::registerSyntaxList(sizeof commands / sizeof commands[0], commands);
}

void RemoteClientAdminProcess::registerListings()
{
    for (const char* keyword : keywords)
    {
        const std::string text = keyword;
        RegisterListing(GetPid(), text, text.back() == ':');
    }
}

void RemoteClientAdminProcess::registerPrivateBit(SigBase* signal)
{
    if (!closing)
    {
        const auto* notReady = signalCast<RegisterNotReadyBitSig>(signal);
        const auto* startFilter = signalCast<RegisterStartFilterSig>(signal);
        const int32_t bit = notReady != nullptr ? notReady->getNotReadyBit() : startFilter->getFilterBit();
        int32_t& kept = notReady != nullptr ? privateNotReadyBit : privateStartNotReadyBit;
        const char* const kind = notReady != nullptr ? "RegisterNotReadyBitSig" : "RegisterStartFilterSig";
        if (bit != NO_BIT && bit != NOT_READY_BIT)
        {
            if (kept != NO_BIT)
                PANIC(("RemoteClientAdminProcess::sigHandler( " + std::string(kind) + "* ): core 125 private " +
                       std::to_string(kept) + " 2nd private " + std::to_string(bit))
                          .c_str());
            else
            {
                kept = bit;
                if (notReady != nullptr)
                {
                    GenericUtils::RegisterNotReadyCondition(NOT_READY_TEXT, CONDITION_PRIVATE_MISSING,
                                                            static_cast<uint32_t>(bit), bit);
                    TRACE_FORCE_STREAM("RemoteClientAdminProcess::sigHandler( RegisterNotReadyBitSig* ): private "
                                       "NotReadyBit "
                                       << bit);
                }
                else
                {
                    GenericUtils::RegisterFilter(FILTER_NAME, CONDITION_PRIVATE_MISSING, startFilter->getReplyCode(),
                                                 startFilter->getEventNumber(), bit, NOT_READY_TEXT, -1);
                    TRACE_FORCE_STREAM("RemoteClientAdminProcess::sigHandler( RegisterStartFilterSig* ): private "
                                       "StartNotReadyBit "
                                       << bit);
                }
            }
        }
    }
    signal->free();
}
