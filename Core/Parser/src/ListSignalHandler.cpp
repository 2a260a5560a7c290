#include "ListSignalHandler.h"

#include "Assertion.h"
#include "DeInitSignal.h"
#include "InitSignal.h"
#include "ListDeclaration.h"
#include "ListSignal.h"
#include "StringTokenizer.h"
#include "TextHelper.h"
#include "Trace.h"

#include <cstdio>

namespace
{
TraceScope addJobsScope("ListHandlerAddJobs");
TraceScope sendToNextJobScope("ListHandlerSendToNextJob");

// Separators of a list request; the separator after a token tells whether a colon joins the next one.
const char* const REQUEST_SEPARATORS = " :,\t";

// The listings of the built-in producers.
constexpr int32_t LISTING_HOME = 1;
constexpr int32_t LISTING_TT = 2;
constexpr int32_t LISTING_SYS = 3;
constexpr int32_t LISTING_COSY_NAME = 5;
constexpr int32_t LISTING_COSY_ALL = 6;
constexpr int32_t LISTING_METH = 7;
constexpr int32_t LISTING_SRBM = 17;
constexpr int32_t LISTING_RSLT = 18;
constexpr int32_t LISTING_RSLT_ALL = 19;
constexpr int32_t LISTING_TTITEM_NAME = 20;
constexpr int32_t LISTING_TTITEM = 21;
constexpr int32_t LISTING_TTITEM_ALL = 22;
constexpr int32_t LISTING_SOLVA = 23;
constexpr int32_t LISTING_SOLVB = 24;
constexpr int32_t LISTING_REMANAOUT = 25;
constexpr int32_t LISTING_TILDE = 26;

// The words after RAWD (compared with case) and their listings.
struct RawDataWord
{
    const char* word;
    int32_t listingId;
};
constexpr RawDataWord RAW_DATA_WORDS[] = {{"*", 10},   {"SIG", 8},   {"SCAN", 9},  {"NAME", 11},
                                          {"UNIT", 12}, {"FREQ", 13}, {"TYPE", 14}, {"AUX", 15}};

bool colonFollows(const StringTokenizer& tokens, unsigned index)
{
    return std::string(tokens.SeparatorAt(index + 1)) == ":";
}

// The token after index, consumed; empty when there is none.
std::string consumeNext(const StringTokenizer& tokens, unsigned& index)
{
    if (index + 1 >= tokens.Count())
        return std::string();
    ++index;
    return tokens.At(index);
}
}  // namespace

ListSignalHandler::ListSignalHandler() = default;

ListSignalHandler::~ListSignalHandler()
{
    for (ListDeclaration* declaration : declarations)
        delete declaration;
}

void ListSignalHandler::initHandler(InitSignal* signal)
{
    if (signal->getPhase() == 1)
    {
        producers[PARAMETER_HANDLER] = signal->getPid("ParameterHandler");
        producers[COSY] = signal->getPid("Cosy");
        producers[RAW_DATA_MANAGER] = signal->getPid("RawDataManagerProcess");
        producers[METHOD_DATA_HANDLER] = signal->lookupPid("MethodDataHandler");
        producers[TT_LI_CU] = signal->lookupPid("TTLiCu");
        producers[BIN_SOLVENT_SELECT] = signal->lookupPid("BinSolventSelect");
        producers[QUART_TILDE_SELECT] = signal->lookupPid("QuartTildeSelect");
        producers[REMOTE_ANALOG_OUT_CLIENT] = signal->lookupPid("RemoteAnalogOutClient");
    }
    else if (signal->getPhase() == 2)
    {
        producers[SORBEL_METH] = signal->lookupPid("SorbelMeth");
        producers[RESULT_PROCESS] = signal->lookupPid("ResultProcess");
    }
}

void ListSignalHandler::deinitHandler(DeInitSignal* signal)
{
    if (signal->getPhase() == 6)
        for (int32_t& pid : producers)
            pid = 0;
}

void ListSignalHandler::addJob(ListSignal& signal, Producer producer, int32_t listingId, const std::string& arguments,
                               const std::string& traceText)
{
    if (!traceText.empty())
        TRACE_STREAM(addJobsScope, 1, traceText);
    signal.addJob(producers[producer], listingId, arguments);
}

void ListSignalHandler::addJobs(ListSignal& signal, const std::string& text)
{
    StringTokenizer tokens(text, REQUEST_SEPARATORS, 0);
    for (unsigned index = 0; index < tokens.Count(); ++index)
    {
        const std::string keyword = ToUpper(tokens.At(index));
        if (!addBuiltInJob(signal, keyword, tokens, index))
            addDeclaredJob(signal, tokens, index);
    }
}

bool ListSignalHandler::addBuiltInJob(ListSignal& signal, const std::string& keyword, StringTokenizer& tokens,
                                      unsigned& index)
{
    const auto available = [&](Producer producer) { return producers[producer] != 0; };
    if (keyword == "*")
    {
        addJob(signal, PARAMETER_HANDLER, LISTING_HOME, "", "LIST: ---- add job 'HOME' (ParaHand)");
        addJob(signal, PARAMETER_HANDLER, LISTING_TT, "", "LIST: ---- add job 'TT' (ParaHand)");
        addJob(signal, PARAMETER_HANDLER, LISTING_SYS, "", "LIST: ---- add job 'SYS' (ParaHand)");
    }
    else if (keyword == "SYS")
        addJob(signal, PARAMETER_HANDLER, LISTING_SYS, "", "LIST: ---- add job 'SYS' (ParaHand)");
    else if (keyword == "HOME")
        addJob(signal, PARAMETER_HANDLER, LISTING_HOME, "", "LIST: ---- add job 'HOME' (ParaHand)");
    else if (keyword == "TT")
        addJob(signal, PARAMETER_HANDLER, LISTING_TT, "", "LIST: ---- add job 'TT' (ParaHand)");
    else if (keyword == "COSY")
    {
        const std::string name = consumeNext(tokens, index);
        addJob(signal, COSY, name == "*" ? LISTING_COSY_ALL : LISTING_COSY_NAME, name,
               "LIST: ---- add job 'COSY:" + name + "' (Cosy)");
    }
    else if (keyword == "METH" && available(METHOD_DATA_HANDLER))
    {
        const std::string name = colonFollows(tokens, index) ? consumeNext(tokens, index) : std::string();
        addJob(signal, METHOD_DATA_HANDLER, LISTING_METH, name,
               "LIST: ---- add job 'METH' '" + name + "' (MethodDataHandler)");
    }
    else if (keyword == "RAWD")
    {
        const std::string word = consumeNext(tokens, index);
        for (const RawDataWord& entry : RAW_DATA_WORDS)
            if (word == entry.word)
                addJob(signal, RAW_DATA_MANAGER, entry.listingId, "", "LIST: ---- add job 'RAWD:" + word + "' (RawData)");
    }
    else if (keyword == "SRBM" && available(SORBEL_METH))
    {
        const std::string word = consumeNext(tokens, index);
        addJob(signal, SORBEL_METH, LISTING_SRBM, word, "LIST: ---- add job 'SRBM:" + word + "' (SorbelMethod)");
    }
    else if (keyword == "RSLT" && available(RESULT_PROCESS))
    {
        const std::string word = consumeNext(tokens, index);
        const bool all = word == "*";
        addJob(signal, RESULT_PROCESS, all ? LISTING_RSLT_ALL : LISTING_RSLT, all ? "" : word,
               "LIST: ---- add job 'RSLT:" + word + "' (SorbelResult)");
    }
    else if (keyword == "TTITEM" && available(TT_LI_CU))
    {
        const std::string word = consumeNext(tokens, index);
        const int32_t listingId = word == "*" ? LISTING_TTITEM_ALL : word == "NAME" ? LISTING_TTITEM_NAME : LISTING_TTITEM;
        addJob(signal, TT_LI_CU, listingId, listingId == LISTING_TTITEM ? word : "",
               "LIST: ---- add job 'TTITEM:" + word + "' (TTItem)");
    }
    else if (keyword == "SOLVA" && available(BIN_SOLVENT_SELECT))
        addJob(signal, BIN_SOLVENT_SELECT, LISTING_SOLVA, "", "");
    else if (keyword == "SOLVB" && available(BIN_SOLVENT_SELECT))
        addJob(signal, BIN_SOLVENT_SELECT, LISTING_SOLVB, "", "");
    else if (keyword == "REMANAOUT" && available(REMOTE_ANALOG_OUT_CLIENT))
        addJob(signal, REMOTE_ANALOG_OUT_CLIENT, LISTING_REMANAOUT, "", "");
    else if (keyword == "TILDE" && available(QUART_TILDE_SELECT))
        addJob(signal, QUART_TILDE_SELECT, LISTING_TILDE, "", "");
    else
        return false;
    return true;
}

void ListSignalHandler::addDeclaredJob(ListSignal& signal, StringTokenizer& tokens, unsigned& index)
{
    std::string request = ToUpper(tokens.At(index));
    while (colonFollows(tokens, index) && index + 1 < tokens.Count())
        request += ":" + consumeNext(tokens, index);
    for (const ListDeclaration* declaration : declarations)
    {
        const std::string& declared = declaration->keyword;
        std::string arguments;
        if (request != declared)
        {
            if (!declaration->frontPart || request.compare(0, declared.size(), declared) != 0)
                continue;
            arguments = request.substr(declared.size());
            if (!arguments.empty() && arguments.front() == ':')
                arguments.erase(0, 1);
        }
        TRACE_STREAM(addJobsScope, 1, "LIST: ---- add job '" << declared << "'->'" << arguments << "'");
        signal.addJob(declaration->producer, declared, arguments);
        return;
    }
}

bool ListSignalHandler::sendToNextJob(ListSignal* signal)
{
    signal->addLine("");
    const int32_t producer = signal->nextJob();
    if (producer == 0)
        return false;
    TRACE_PRINTF(sendToNextJobScope, 1, "LIST: send ListSignal. Additional job for 0x%x", static_cast<unsigned>(producer));
    signal->Send(producer);
    return true;
}

void ListSignalHandler::RegisterListing(ListDeclaration* declaration)
{
    const std::string& keyword = declaration->keyword;
    for (const ListDeclaration* existing : declarations)
    {
        std::string refusal;
        if (existing->keyword == keyword)
            refusal = "RegisterListing: keyword '" + keyword + "' already registered";
        else if (declaration->frontPart && existing->keyword.compare(0, keyword.size(), keyword) == 0)
            refusal = "RegisterListing: keyword '" + keyword + "' already used in another keyword '" + existing->keyword + "'";
        else if (existing->frontPart && keyword.compare(0, existing->keyword.size(), existing->keyword) == 0)
            refusal = "RegisterListing: keyword '" + keyword + "'  already used in another front part keyword '" +
                      existing->keyword + "'";
        if (!refusal.empty())
        {
            PANIC(refusal.c_str());
            delete declaration;
            return;
        }
    }
    declarations.push_back(declaration);
}
