#include "TotabSignal.h"

#include "Assertion.h"
#include "InstructionSignal.h"
#include "ParElemKinds.h"
#include "SignalType.h"
#include "SyncSignal.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <vector>

TYPED_OBJECT_DEFINE(TotabSignal, SigBase, SignalType::KIND_SIGNAL, TotabSignal::CLASS_ID, "TotabSignal",
                    &newTypedObject<TotabSignal>)

namespace
{
std::string formatted(const char* format, va_list arguments)
{
    va_list copy;
    va_copy(copy, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (length <= 0)
        return std::string();
    std::string text(static_cast<size_t>(length) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, arguments);
    text.resize(static_cast<size_t>(length));
    return text;
}
}  // namespace

TotabSignal::TotabSignal() = default;

TotabSignal::TotabSignal(int32_t token) : token(token) {}

TotabSignal::~TotabSignal()
{
    if (instructionSignal != nullptr)
        instructionSignal->free();
    argList.reset();
    if (syncSignal != nullptr)
        syncSignal->free();
}

SigBase* TotabSignal::clone()
{
    SigBase* copy = SigBase::clone();
    if (auto* totab = signalCast<TotabSignal>(copy))
        totab->parentSignal = parentSignal;
    return copy;
}

void TotabSignal::setOwner(int32_t newOwner, int32_t queuePid)
{
    if (argList != nullptr)
        argList->setOwner(newOwner, queuePid);
    if (syncSignal != nullptr)
        syncSignal->setOwner(newOwner, queuePid);
    if (instructionSignal != nullptr)
        instructionSignal->setOwner(newOwner, queuePid);
    SigBase::setOwner(newOwner, queuePid);
}

void TotabSignal::SerializeData(int32_t mode, uint8_t*& cursor, uint32_t& remaining)
{
    SigBase::SerializeData(mode, cursor, remaining);
    if (mode == MODE_READ)
    {
        instruction.clear();
        outStr.clear();
        mnemonic.clear();
    }
    serializeI32(ack, mode, cursor, remaining);
    serializeI32(token, mode, cursor, remaining);
    serializeString(instruction, mode, cursor, remaining);
    serializeString(outStr, mode, cursor, remaining);
    int32_t raw = rawReply ? 1 : 0;
    serializeI32(raw, mode, cursor, remaining);
    rawReply = raw != 0;

    uint8_t syncPresent = syncSignal != nullptr ? 1 : 0;
    serializeU8(syncPresent, mode, cursor, remaining);
    if (mode == MODE_READ && !failed(cursor))
        setSyncSignal(syncPresent != 0 ? new SyncSignal() : nullptr);
    if (syncSignal != nullptr)
        syncSignal->SerializeData(mode, cursor, remaining);

    serializeI32(origin, mode, cursor, remaining);
    ParElem::serializeChain(argList, mode, cursor, remaining);
    serializeI32(replyCode, mode, cursor, remaining);
    serializeI32(errorEvent, mode, cursor, remaining);
    serializeI32(cuId, mode, cursor, remaining);
    serializeString(mnemonic, mode, cursor, remaining);
    // The parent's address travels as a number only; it names no object in the reader.
    uint32_t parentWord = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(parentSignal));
    serializeU32(parentWord, mode, cursor, remaining);
    serializeI32(parentHolder, mode, cursor, remaining);
    serializeU32(issuerContext, mode, cursor, remaining);
}

void TotabSignal::setInstruction(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    instruction = formatted(format, arguments);
    va_end(arguments);
}

void TotabSignal::setOutStr(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    outStr = formatted(format, arguments);
    va_end(arguments);
}

void TotabSignal::setError(int32_t code, int32_t event, int32_t eventParam)
{
    errorEvent = event;
    errorEventParam = eventParam;
    ack = 0;
    replyCode = code;
    setSyncSignal(nullptr);
}

void TotabSignal::appendReplyText(std::string& text)
{
    if (rawReply)
    {
        text += outStr;
        return;
    }
    text += mnemonic;
    if (!text.empty() && text.back() == '?')
        text.pop_back();
    if (argList == nullptr)
        return;
    text += ' ';
    argList->appendText(text, ParElem::DIR_OUT);
}

SyncSignal* TotabSignal::takeSyncSignal()
{
    SyncSignal* sync = takeSyncSignalIfAny();
    return sync != nullptr ? sync : new SyncSignal();
}

SyncSignal* TotabSignal::takeSyncSignalIfAny()
{
    SyncSignal* sync = syncSignal;
    syncSignal = nullptr;
    return sync;
}

void TotabSignal::setSyncSignal(SyncSignal* sync)
{
    if (sync == syncSignal)
        return;
    if (syncSignal != nullptr)
        syncSignal->free();
    syncSignal = sync;
}

void TotabSignal::setInstructionSignal(InstructionSignal* signal)
{
    if (signal == instructionSignal)
        return;
    if (instructionSignal != nullptr)
        instructionSignal->free();
    instructionSignal = signal;
}

InstructionSignal* TotabSignal::takeInstructionSignal()
{
    InstructionSignal* signal = instructionSignal;
    instructionSignal = nullptr;
    return signal;
}

bool TotabSignal::setParentSignal(TotabSignal* parent, int32_t holderPid)
{
    if (parentSignal != nullptr || holderPid == 0)
        return false;
    parentSignal = parent;
    parentHolder = holderPid;
    return true;
}

bool TotabSignal::releaseParentSignal(int32_t pid)
{
    if (pid != parentHolder)
        return false;
    parentHolder = 0;
    return true;
}

// ---- arguments ----------------------------------------------------------------------------------------

ParElem* TotabSignal::find(uint32_t index, uint32_t rep) const
{
    if (argList == nullptr)
        return nullptr;
    return argList->find(static_cast<int32_t>(index), static_cast<int32_t>(rep));
}

ParElem* TotabSignal::argumentOrPanic(uint32_t index, uint32_t rep, const char* kind) const
{
    ParElem* element = find(index, rep);
    if (element == nullptr)
    {
        const std::string text = std::string("TotabSignal: illegal access to argument-list (") + kind + ")";
        PANIC(text.c_str());
    }
    return element;
}

int32_t TotabSignal::getInt(uint32_t index, uint32_t rep)
{
    ParElem* element = argumentOrPanic(index, rep, "int");
    return element != nullptr ? element->getInt() : 0;
}

float TotabSignal::getFloat(uint32_t index, uint32_t rep)
{
    ParElem* element = argumentOrPanic(index, rep, "float");
    return element != nullptr ? element->getFloat() : 0.0F;
}

const char* TotabSignal::getStr(uint32_t index, uint32_t rep)
{
    ParElem* element = argumentOrPanic(index, rep, "str");
    return element != nullptr ? element->getStr() : nullptr;
}

FixedPoint TotabSignal::getFixedPoint(uint32_t index, uint32_t rep)
{
    ParElem* element = argumentOrPanic(index, rep, "FixedPoint");
    return element != nullptr ? element->getFixedPoint() : FixedPoint(0);
}

TotabSignal* TotabSignal::getInstr(uint32_t index, uint32_t rep)
{
    ParElem* element = argumentOrPanic(index, rep, "instr");
    return element != nullptr ? element->getInstr() : nullptr;
}

int32_t TotabSignal::getScaled(uint32_t index, uint32_t rep)
{
    ParElem* element = argumentOrPanic(index, rep, "scaled");
    return element != nullptr ? element->getScaled() : 0;
}

TotabSignal* TotabSignal::takeInstr(uint32_t index, uint32_t rep)
{
    ParElem* element = argumentOrPanic(index, rep, "instr");
    return element != nullptr ? element->takeInstr() : nullptr;
}

TotabSignal* TotabSignal::cloneInstr(uint32_t index, uint32_t rep)
{
    ParElem* element = argumentOrPanic(index, rep, "instr");
    TotabSignal* nested = element != nullptr ? element->getInstr() : nullptr;
    return nested != nullptr ? signalCast<TotabSignal>(nested->clone()) : nullptr;
}

ParElem* TotabSignal::target(uint32_t index, uint32_t rep, bool& append) const
{
    append = false;
    if (argList == nullptr)
        return nullptr;
    ParElem* element = find(index, rep);
    if (element == nullptr)
    {
        element = argList->nth(static_cast<int32_t>(index));
        if (element == nullptr)
            return nullptr;
        append = rep != 0 && element->isRepeatable();
    }
    if (element->getDirection() == ParElem::DIR_IN)
        return nullptr;
    return element;
}

bool TotabSignal::setInt(int32_t value, uint32_t index, uint32_t rep)
{
    bool append = false;
    ParElem* element = target(index, rep, append);
    if (element == nullptr)
        return false;
    if (!append)
        return element->setInt(value);
    if (element->getType() == ParElem::TYPE_INT)
        return element->appendInt(value);
    if (element->getType() == ParElem::TYPE_FIXED)
        return element->appendFixedPoint(FixedPoint(value));
    return false;
}

bool TotabSignal::setScaled(int32_t raw, uint32_t index, uint32_t rep)
{
    bool append = false;
    ParElem* element = target(index, rep, append);
    if (element == nullptr)
        return false;
    if (!append)
        return element->setScaled(raw);
    if (element->getType() == ParElem::TYPE_INT)
        return element->appendInt(raw);
    if (element->getType() == ParElem::TYPE_FIXED)
        return element->appendFixedPoint(FixedPoint::fromRaw64(raw, std::max(element->getPrecision(), 0)));
    return false;
}

bool TotabSignal::setFloat(float value, uint32_t index, uint32_t rep)
{
    bool append = false;
    ParElem* element = target(index, rep, append);
    if (element == nullptr)
        return false;
    if (!append)
        return element->setFloat(value);
    return element->getType() == ParElem::TYPE_FIXED && element->appendFloat(value);
}

bool TotabSignal::setFixedPoint(const FixedPoint& value, uint32_t index, uint32_t rep)
{
    bool append = false;
    ParElem* element = target(index, rep, append);
    if (element == nullptr)
        return false;
    if (!append)
        return element->setFixedPoint(value);
    return element->getType() == ParElem::TYPE_FIXED && element->appendFixedPoint(value);
}

bool TotabSignal::setStr(const char* text, uint32_t index, uint32_t rep)
{
    bool append = false;
    ParElem* element = target(index, rep, append);
    if (element == nullptr)
        return false;
    if (!append)
        return element->setStr(text);
    return element->getType() == ParElem::TYPE_STR && element->appendStr(text);
}

bool TotabSignal::setInstr(TotabSignal* nested, uint32_t index, uint32_t rep)
{
    bool append = false;
    ParElem* element = target(index, rep, append);
    if (element == nullptr)
        return false;
    if (!append)
        return element->getType() == ParElem::TYPE_INSTR && element->setInstr(nested);
    if (element->getType() != ParElem::TYPE_INSTR)
        return false;
    return element->appendInstr(nested);
}

bool TotabSignal::hasArg(uint32_t index) const
{
    const ParElem* parameter = argList != nullptr ? argList->nth(static_cast<int32_t>(index)) : nullptr;
    return parameter != nullptr && parameter->isGiven();
}

int32_t TotabSignal::argType(uint32_t index) const
{
    const ParElem* parameter = argList != nullptr ? argList->nth(static_cast<int32_t>(index)) : nullptr;
    return parameter != nullptr ? parameter->getType() : 0;
}

int32_t TotabSignal::paramCount() const
{
    int32_t count = 0;
    for (const ParElem* parameter = argList.get(); parameter != nullptr; parameter = parameter->getNext())
        ++count;
    return count;
}

int32_t TotabSignal::argCount() const
{
    return argList != nullptr ? argList->countGiven() : 0;
}

int32_t TotabSignal::repeatCount(uint32_t index) const
{
    const ParElem* parameter = argList != nullptr ? argList->nth(static_cast<int32_t>(index)) : nullptr;
    if (parameter == nullptr)
        return 0;
    int32_t count = parameter->isGiven() ? 1 : 0;
    for (const ParElem* value = parameter->getRepetitions(); value != nullptr; value = value->getNext())
        count += value->isGiven() ? 1 : 0;
    return count;
}

void TotabSignal::setArgList(std::unique_ptr<ParElem> chain)
{
    if (chain.get() == argList.get())
    {
        (void)chain.release();
        return;
    }
    argList = std::move(chain);
}

std::unique_ptr<ParElem> TotabSignal::cloneArgList() const
{
    uint8_t* none = nullptr;
    uint32_t size = 0;
    ParElem::writeChain(argList.get(), SerializeBase::MODE_SIZE, none, size);
    std::vector<uint8_t> buffer(size);
    uint8_t* cursor = buffer.data();
    uint32_t room = size;
    ParElem::writeChain(argList.get(), SerializeBase::MODE_WRITE, cursor, room);

    std::unique_ptr<ParElem> copy;
    cursor = buffer.data();
    room = size;
    ParElem::serializeChain(copy, SerializeBase::MODE_READ, cursor, room);
    if (SerializeBase::failed(cursor))
        return nullptr;
    return copy;
}

void TotabSignal::copyArgList(const TotabSignal& other)
{
    setArgList(other.cloneArgList());
}

void TotabSignal::appendArgText(std::string& text, int32_t direction) const
{
    if (argList != nullptr)
        argList->appendText(text, direction);
}

int32_t TotabSignal::fixedSize() const
{
    if (argList == nullptr)
        return FIXED_BASE_SIZE;
    const int32_t width = argList->totalWidth();
    return width == -1 ? -1 : FIXED_BASE_SIZE + width;
}
