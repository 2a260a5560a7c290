#include "BasicHomeParameter.h"

#include "Assertion.h"
#include "NvBlockStore.h"
#include "OSUtilProcessInfo.h"
#include "OSUtilSignal.h"
#include "ParameterHandlerSignals.h"
#include "ParameterRegistrationSignals.h"
#include "ParameterReplies.h"
#include "ParameterState.h"
#include "TimePatternSig.h"
#include "TimeTable.h"
#include "TimeTableSignals.h"
#include "SyncSignal.h"
#include "TotabSignal.h"
#include "Trace.h"
#include "TraceForced.h"

#include <cstring>
#include <vector>

namespace
{
TraceScope verifyScope("ParamBasicVerify");
TraceScope distributeScope("ParamBasicDistribute");
TraceScope setHomeScope("ParamBasicSetHome");
TraceScope homeScope("ParamBasicHome");
TraceScope stateScope("ParameterState");

// The NV block holds the length of the stored text (2 bytes, low byte first), then the text.
constexpr uint32_t LENGTH_BYTES = 2;
// A distributed pattern: the setpoint and three more copies at the HOME time.
constexpr int32_t PATTERN_TUPLES = 3;
constexpr int32_t PATTERN_COPIES = 3;

std::string answerText(TotabSignal& value)
{
    std::string text;
    value.appendReplyText(text);
    return text;
}
}  // namespace

BasicHomeParameter::BasicHomeParameter(bool timeTableable, bool verifyBySignal, int32_t category,
                                       ParameterReplies& replies)
    : replies(replies), stackable(category == 1), category(category), timeTableable(timeTableable),
      verifyBySignal(verifyBySignal)
{
    ownerPids.reserve(5);
}

BasicHomeParameter::~BasicHomeParameter()
{
    replies.forget(this);
    if (setpoint != nullptr)
        setpoint->free();
    if (defaultValue != nullptr)
        defaultValue->free();
}

TotabSignal* BasicHomeParameter::copyOf(const TotabSignal& value) const
{
    auto* copy = static_cast<TotabSignal*>(const_cast<TotabSignal&>(value).clone());
    return copy;
}

int32_t BasicHomeParameter::letVerify(TotabSignal* command, ParameterState* job)
{
    TRACE_PRINTF(verifyScope, 1, "B-Par: let verify %s", command->getInstruction().c_str());
    if (getOwnerPid() == NO_PID)
    {
        command->setReplyCode(REPLY_NO_OWNER);
        return REPLY_NO_OWNER;
    }
    command->setReplyCode(0);
    command->setAck(1);
    ++verificationsOut;
    if (timeTableable && verifyBySignal)
        explicitVerify(command, job);
    else
        implicitVerify(command, job);
    return 0;
}

int32_t BasicHomeParameter::letVerifyNested(TotabSignal* entry, TotabSignal* nested)
{
    TRACE_PRINTF(verifyScope, 1, "B-Par: let verify %s", entry->getInstruction().c_str());
    if (getOwnerPid() == NO_PID)
    {
        entry->setReplyCode(REPLY_NO_OWNER);
        return REPLY_NO_OWNER;
    }
    entry->setReplyCode(0);
    entry->setAck(1);
    TRACE_PRINTF(verifyScope, 1, "@B-Par: explicit verify '%s' : %s", entry->getInstruction().c_str(),
                 nested->getInstruction().c_str());
    OSUtil::Send(new VerifySig(nested, entry, true, VerifySig::FORM_NESTED), verifierPid);
    return 0;
}

TotabSignal* BasicHomeParameter::homeCopy() const
{
    const TotabSignal* value = context != nullptr ? context->getHome() : setpoint;
    return value != nullptr ? copyOf(*value) : nullptr;
}

void BasicHomeParameter::sendHomeToTimeTable(TotabSignal* cause)
{
    if (!timeTableable)
        return;
    TRACE_PRINTF(setHomeScope, 1, "B-Par: send the TT the actual HOME-Vale, the '%s' is changed.",
                 cause != nullptr ? cause->getMnemonic() : "Upps!");
    const int32_t timeTable = TimeTable::getPidOfBlock();
    TotabSignal* home = homeCopy();
    if (timeTable == -1 || home == nullptr)
    {
        if (home != nullptr)
            home->free();
        return;
    }
    if (SyncSignal* sync = cause != nullptr ? cause->takeSyncSignalIfAny() : nullptr)
    {
        TRACE_PRINTF(setHomeScope, 1, "B-Par: fetch also the sync '%d' from given totab...",
                     static_cast<int>(sync->getSyncNumber()));
        home->setSyncSignal(sync);
    }
    OSUtil::Send(new InsertNewHomeValueSig(home, distributeInRun), timeTable);
}

void BasicHomeParameter::implicitVerify(TotabSignal* command, ParameterState* job)
{
    TRACE_PRINTF(verifyScope, 1, "@B-Par: implicit verify '%s' : %s", command->getInstruction().c_str(),
                 job->describe().c_str());
    job->addReply();
    replies.expect(command, job, this, getOwnerPid());
    command->Send(getOwnerPid());
}

void BasicHomeParameter::explicitVerify(TotabSignal* command, ParameterState* job)
{
    TRACE_PRINTF(verifyScope, 1, "@B-Par: explicit verify '%s' : %s", command->getInstruction().c_str(),
                 job->describe().c_str());
    job->addReply();
    replies.expect(command, job, this, OSUtil::GetCurrentPid());
    command->setSender(getOwnerPid());
    OSUtil::Send(new VerifySig(command, nullptr, false, VerifySig::FORM_PLAIN), verifierPid);
}

bool BasicHomeParameter::distribute(ParameterState* job, bool force)
{
    if (!distributeInAnalysis && !force)
    {
        TRACE_PRINTF(distributeScope, 1, "B-Par: IGNORE distribution for %s", dump().c_str());
        return false;
    }
    TRACE_PRINTF(distributeScope, 1, "B-Par: perform distribution %s", dump().c_str());
    if (getOwnerPid() == NO_PID || setpoint == nullptr)
        return false;
    job->addReply();
    if (verificationsOut > 0)
    {
        TRACE_PRINTF(distributeScope, 1, "B-Par: distribution of %s waits for the owner's verdict", name().c_str());
        waitingDistributions.push_back(job);
        return true;
    }
    sendSetpoint(job);
    return true;
}

void BasicHomeParameter::verificationReturned()
{
    if (verificationsOut > 0)
        --verificationsOut;
    if (verificationsOut > 0 || setpoint == nullptr)
        return;
    std::vector<ParameterState*> waiting;
    waiting.swap(waitingDistributions);
    for (ParameterState* job : waiting)
        sendSetpoint(job);
}

void BasicHomeParameter::sendSetpoint(ParameterState* job)
{
    TotabSignal* value = copyOf(*setpoint);
    if (timeTableable)
    {
        auto* pattern = new TimePatternSig(PATTERN_TUPLES);
        pattern->add(TimePatternSig::INFINITE, value);
        for (int32_t i = 0; i < PATTERN_COPIES; ++i)
            pattern->add(TimePatternSig::INFINITE, copyOf(*setpoint));
        value = pattern;
    }
    replies.expect(value, job, this, getOwnerPid());
    value->Send(getOwnerPid());
}

void BasicHomeParameter::push(const std::string& listName, int32_t analysisStamp)
{
    TRACE_PRINTF(homeScope, 1, "B-Par: push '%s' for '%s/%d' %s", name().c_str(), listName.c_str(),
                 static_cast<int>(analysisStamp), context != nullptr ? "true" : "false");
    if (setpoint == nullptr)
        return;
    if (context == nullptr || analysisStamp == 0)
        pushOnto(listStacks, listName, copyOf(*setpoint));
    else if (analysisStamp == context->getAnalysisStamp())
        pushOnto(context->getListStacks(), listName, copyOf(*setpoint));
}

void BasicHomeParameter::pop(const std::string& listName, int32_t analysisStamp, ParameterState* job)
{
    TRACE_PRINTF(homeScope, 1, "B-Par: pop '%s' for '%s/%d' %s", name().c_str(), listName.c_str(),
                 static_cast<int>(analysisStamp), context != nullptr ? "true" : "false");
    ListStacks& stacks = context != nullptr && analysisStamp != 0 ? context->getListStacks() : listStacks;
    if (TotabSignal* value = popFrom(stacks, listName))
    {
        applyValue(value);
        value->free();
    }
    distribute(job, false);
}

bool BasicHomeParameter::pushContext(const std::string& contextName, int32_t analysisStamp)
{
    if (context != nullptr)
    {
        TRACE_PRINTF(homeScope, 1, "B-Par: %s try to PUSH-Cntx !there exist already a context stack! %s",
                     contextName.c_str(), dump().c_str());
        return false;
    }
    if (stackable && setpoint != nullptr)
    {
        context = std::make_unique<ContextStack>(analysisStamp, copyOf(*setpoint), contextName);
        TRACE_PRINTF(homeScope, 1, "B-Par: PUSH-Cntx for '%s'/%d -> %s", contextName.c_str(),
                     static_cast<int>(analysisStamp), dump().c_str());
    }
    return stackable;
}

void BasicHomeParameter::popContext(const std::string& contextName, ParameterState* job)
{
    if (context == nullptr)
        return;
    if (context->getContextName() != contextName)
    {
        TRACE_PRINTF(homeScope, 1, "B-Par: '%s' doesn't own a cntx-stack for  -> %s", contextName.c_str(),
                     dump().c_str());
        return;
    }
    TRACE_PRINTF(homeScope, 1, "B-Par: pop-Cntx for '%s' -> %s", contextName.c_str(), dump().c_str());
    std::unique_ptr<ContextStack> ended = std::move(context);
    applyValue(ended->getHome());
    ended.reset();
    distribute(job, false);
}

void BasicHomeParameter::answerQuery(TotabSignal* query) const
{
    const TotabSignal* value = context != nullptr ? context->getHome() : setpoint;
    if (value != nullptr)
        query->copyArgList(*value);
    query->setAck(1);
    query->setReplyCode(0);
}

void BasicHomeParameter::applyValue(TotabSignal* command)
{
    if (command->getReplyCode() != 0)
        return;
    if (setpoint == nullptr)
    {
        PANIC((command->getInstruction() + " : parameter isn't initialized").c_str());
        return;
    }
    setpoint->copyArgList(*command);
    TRACE_PRINTF(homeScope, 1, "B-Par: set setpoint : %s", dump().c_str());
    if (!command->isFromCommandUnit())
        return;
    if (storeInNv)
    {
        TRACE_PRINTF(homeScope, 1, "@ B-Par: '%s' store in NV-RAM", name().c_str());
        requestStoreNv();
    }
    if (context != nullptr)
    {
        TRACE_PRINTF(homeScope, 1, "@ B-Par: '%s' overwrite the TopOfStack of context '%s'", name().c_str(),
                     context->getContextName().c_str());
        context->overwriteHome(*command);
    }
    TRACE_PRINTF(homeScope, 1, "@ B-Par: '%s' delete list stacks", name().c_str());
    listStacks.clear();
}

void BasicHomeParameter::initSetpoint(const TotabSignal& initial)
{
    if (setpoint != nullptr)
        setpoint->free();
    setpoint = copyOf(initial);
    setpoint->setSender(getOwnerPid());
    setpoint->setAddressee(getOwnerPid());
    TRACE_PRINTF(setHomeScope, 1, "B-Par: set setpoint '%s'", setpoint->getMnemonic());
}

int32_t BasicHomeParameter::setFactoryDefault(const TotabSignal& fd)
{
    if (defaultValue != nullptr)
        defaultValue->free();
    defaultValue = copyOf(fd);
    defaultValue->setSender(getOwnerPid());
    defaultValue->setAddressee(getOwnerPid());
    nvSize = defaultValue->fixedSize();
    return nvSize;
}

TotabSignal* BasicHomeParameter::factoryDefault()
{
    if (defaultValue != nullptr)
    {
        defaultValue->setSender(getOwnerPid());
        defaultValue->setAddressee(getOwnerPid());
    }
    return defaultValue;
}

bool BasicHomeParameter::allocateNv(int32_t parserPid)
{
    nvServicePid = parserPid;
    if (defaultValue == nullptr || !keepsNv())
    {
        if (defaultValue != nullptr)
            TRACE_FORCE_STREAM("B-Par: '" << name() << "' keeps no NV block, storage size " << nvSize);
        return false;
    }
    OSUtil::Send(new AllocParamNVSignal(copyOf(*defaultValue), ParamNvRequester{ParamNvRequester::PARAMETER_TAG, setToken}),
                 parserPid);
    return true;
}

void BasicHomeParameter::onNvAllocated(AllocParamNVSignal* reply)
{
    NvBlockStore* store = NvBlockStore::installed();
    const std::string& text = reply->getBytes();
    if (store == nullptr || text.empty() || text.size() > static_cast<size_t>(nvSize))
        return;
    if (!store->allocate(name(), LENGTH_BYTES + static_cast<uint32_t>(nvSize), NvBlockStore::POWER_FAIL))
        return;
    nvAllocated = true;
    nvFactoryText = text;
    TRACE_PRINTF(homeScope, 1, "B-Par: alloc F-Default : %s", dump().c_str());
}

bool BasicHomeParameter::loadFromNv(int32_t parserPid)
{
    NvBlockStore* store = NvBlockStore::installed();
    if (!nvAllocated || store == nullptr)
        return false;
    std::vector<uint8_t> block(LENGTH_BYTES + static_cast<size_t>(nvSize), 0);
    if (!store->read(name(), block.data(), static_cast<uint32_t>(block.size())))
        return false;
    // A new block (length 0) starts with the factory default; the memory is readable from its start on.
    if ((block[0] | block[1]) == 0)
    {
        block[0] = static_cast<uint8_t>(nvFactoryText.size() & 0xFF);
        block[1] = static_cast<uint8_t>(nvFactoryText.size() >> 8);
        std::memcpy(block.data() + LENGTH_BYTES, nvFactoryText.data(), nvFactoryText.size());
        (void)store->write(name(), block.data(), static_cast<uint32_t>(block.size()));
    }
    const size_t length = block[0] | static_cast<size_t>(block[1]) << 8;
    if (length < LENGTH_BYTES || length > static_cast<size_t>(nvSize))
        return false;
    const std::string text(reinterpret_cast<const char*>(block.data() + LENGTH_BYTES), length);
    OSUtil::Send(new LoadParamNVSignal(text, ParamNvRequester{ParamNvRequester::PARAMETER_TAG, setToken}), parserPid);
    return true;
}

void BasicHomeParameter::requestStoreNv()
{
    if (!nvAllocated || setpoint == nullptr)
        return;
    OSUtil::Send(new StoreParamNVSignal(copyOf(*setpoint), ParamNvRequester{ParamNvRequester::PARAMETER_TAG, setToken}),
                 nvServicePid);
}

void BasicHomeParameter::writeNv(StoreParamNVSignal* reply)
{
    NvBlockStore* store = NvBlockStore::installed();
    const std::string& text = reply->getBytes();
    if (!nvAllocated || store == nullptr || text.empty())
        return;
    if (text.size() > static_cast<size_t>(nvSize))
    {
        TRACE_FORCE_STREAM("B-Par: '" << name() << "' value of " << text.size() << " bytes does not fit its NV block of "
                                      << nvSize << " bytes; not stored");
        return;
    }
    std::vector<uint8_t> block(LENGTH_BYTES + static_cast<size_t>(nvSize), 0);
    block[0] = static_cast<uint8_t>(text.size() & 0xFF);
    block[1] = static_cast<uint8_t>(text.size() >> 8);
    std::memcpy(block.data() + LENGTH_BYTES, text.data(), text.size());
    (void)store->write(name(), block.data(), static_cast<uint32_t>(block.size()));
}

std::string BasicHomeParameter::name() const
{
    return defaultValue != nullptr ? defaultValue->getMnemonic() : "Nobody";
}

std::string BasicHomeParameter::homeText() const
{
    TotabSignal* value = context != nullptr ? context->getHome() : setpoint;
    return value != nullptr ? answerText(*value) : std::string();
}

std::string BasicHomeParameter::dump() const
{
    std::string text = "CATEGORY=" + std::to_string(category) + ", STORAGE=" + std::to_string(storage) + ", TOK=";
    if (setpoint != nullptr)
        text += std::to_string(setpoint->getToken()) + ", SETPNT='" + answerText(*setpoint);
    else
        text += "??, SETPNT='??";
    if (defaultValue != nullptr)
        text += "', fd='" + defaultValue->getInstruction();
    text += std::string("', stack able=") + (stackable ? "YES" : "NO") + ", ctxt-Stack :";
    text += context != nullptr ? context->dump() : "---";
    text += "\n, list-Stack :" + dumpStacks(listStacks);
    return text;
}
