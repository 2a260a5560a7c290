#include "ParElem.h"

#include "Assertion.h"
#include "FixedPoint.h"
#include "ParElemKinds.h"
#include "TotabSignal.h"

#include <atomic>
#include <string>

namespace
{
// Installed by the Parser, read by the threads of every process that writes an answer.
std::atomic<ParElem::HexPredicate> hexPredicate{nullptr};

std::unique_ptr<ParElem> makeEmptyOfType(int32_t type)
{
    switch (type)
    {
    case ParElem::TYPE_INT:
        return std::make_unique<ParElemInt>();
    case ParElem::TYPE_FIXED:
        return std::make_unique<ParElemFixed>();
    case ParElem::TYPE_STR:
        return std::make_unique<ParElemStr>();
    case ParElem::TYPE_INSTR:
        return std::make_unique<ParElemInstr>();
    default:
        return nullptr;
    }
}
}  // namespace

ParElem::ParElem(int32_t type, int32_t direction, bool optional, int32_t rangeId, bool repeatable, int32_t precision,
                 bool given)
    : type(type), repeatable(repeatable), direction(direction), rangeId(rangeId), precision(precision),
      optional(optional), given(given)
{
}

ParElem::~ParElem()
{
    // A long chain is taken apart one element after the other rather than by recursion.
    std::unique_ptr<ParElem> rest = std::move(next);
    while (rest != nullptr)
        rest = std::move(rest->next);
}

void ParElem::illegalValue()
{
    PANIC("ParElem: set argument to illegal value");
}

void ParElem::illegalAccess()
{
    PANIC("ParElem: illegal argument access");
}

bool ParElem::setInstr(TotabSignal*)
{
    illegalValue();
    return false;
}

bool ParElem::setFixedPoint(const FixedPoint&)
{
    illegalValue();
    return false;
}

bool ParElem::setFloat(float)
{
    illegalValue();
    return false;
}

bool ParElem::setStr(const char*)
{
    illegalValue();
    return false;
}

bool ParElem::setInt(int32_t)
{
    illegalValue();
    return false;
}

bool ParElem::setScaled(int32_t)
{
    illegalValue();
    given = false;
    return false;
}

int32_t ParElem::getInt()
{
    illegalAccess();
    return 0;
}

const char* ParElem::getStr()
{
    illegalAccess();
    return "";
}

float ParElem::getFloat()
{
    illegalAccess();
    return 0.0F;
}

FixedPoint ParElem::getFixedPoint()
{
    illegalAccess();
    return FixedPoint(0);
}

TotabSignal* ParElem::getInstr()
{
    illegalAccess();
    return nullptr;
}

TotabSignal* ParElem::takeInstr()
{
    return nullptr;
}

int32_t ParElem::getScaled()
{
    illegalAccess();
    return 0;
}

void ParElem::setOwner(int32_t newOwner, int32_t queuePid)
{
    for (ParElem* parameter = this; parameter != nullptr; parameter = parameter->next.get())
    {
        parameter->handOverValue(newOwner, queuePid);
        if (parameter->repetitions != nullptr)
            parameter->repetitions->setOwner(newOwner, queuePid);
    }
}

void ParElem::handOverValue(int32_t, int32_t) {}

void ParElem::setPrecision(int32_t value)
{
    precision = value;
}

void ParElem::setRepeatable(bool value)
{
    repeatable = value;
    if (repeatable)
        width = -1;
}

void ParElem::setWidth(int32_t value)
{
    if (!repeatable)
        width = value;
}

void ParElem::SerializeData(int32_t mode, uint8_t*& cursor, uint32_t& remaining)
{
    serializeI32(type, mode, cursor, remaining);
    serializeBool(repeatable, mode, cursor, remaining);
    serializeI32(direction, mode, cursor, remaining);
    serializeI32(rangeId, mode, cursor, remaining);
    serializeI32(precision, mode, cursor, remaining);
    serializeBool(optional, mode, cursor, remaining);
    serializeBool(given, mode, cursor, remaining);
    serializeChain(repetitions, mode, cursor, remaining);
    serializeChain(next, mode, cursor, remaining);
    serializeI32(width, mode, cursor, remaining);
    serializeValue(mode, cursor, remaining);
}

void ParElem::serializeChain(std::unique_ptr<ParElem>& head, int32_t mode, uint8_t*& cursor, uint32_t& remaining)
{
    if (mode != MODE_READ)
    {
        writeChain(head.get(), mode, cursor, remaining);
        return;
    }
    uint8_t present = 0;
    serializeU8(present, mode, cursor, remaining);
    if (failed(cursor) || present == 0)
        return;
    // The type that follows decides which element reads the rest.
    uint8_t* peek = cursor;
    uint32_t peekRemaining = remaining;
    int32_t elementType = TYPE_UNDEFINED;
    serializeI32(elementType, mode, peek, peekRemaining);
    if (failed(peek))
    {
        failPass("ParElem: argument list cut short", cursor, remaining);
        return;
    }
    std::unique_ptr<ParElem> element = makeEmptyOfType(elementType);
    if (element == nullptr)
    {
        failPass("ParElem: unknown argument type " + std::to_string(elementType), cursor, remaining);
        return;
    }
    element->SerializeData(mode, cursor, remaining);
    head = std::move(element);
}

void ParElem::writeChain(ParElem* head, int32_t mode, uint8_t*& cursor, uint32_t& remaining)
{
    uint8_t present = head != nullptr ? 1 : 0;
    serializeU8(present, mode, cursor, remaining);
    if (head != nullptr)
        head->SerializeData(mode, cursor, remaining);
}

ParElem* ParElem::nth(int32_t index)
{
    if (index < 0)
        return nullptr;
    ParElem* element = this;
    for (int32_t step = 0; element != nullptr && step < index; ++step)
        element = element->next.get();
    return element;
}

ParElem* ParElem::find(int32_t index, int32_t rep)
{
    ParElem* parameter = nth(index);
    if (parameter == nullptr || rep < 0)
        return nullptr;
    if (!parameter->repeatable)
        return rep == 0 ? parameter : nullptr;
    int32_t count = 0;
    if (parameter->given && count++ == rep)
        return parameter;
    for (ParElem* value = parameter->repetitions.get(); value != nullptr; value = value->next.get())
    {
        if (value->given && count++ == rep)
            return value;
    }
    return nullptr;
}

bool ParElem::appendRepetition(std::unique_ptr<ParElem> element)
{
    if (!repeatable || element == nullptr || element->type != type)
        return false;
    element->setRepeatable(true);
    element->direction = direction;
    element->rangeId = rangeId;
    element->precision = precision;
    std::unique_ptr<ParElem>* slot = &repetitions;
    while (*slot != nullptr)
        slot = &(*slot)->next;
    *slot = std::move(element);
    return true;
}

bool ParElem::appendInt(int32_t value)
{
    return appendRepetition(std::make_unique<ParElemInt>(value, direction, optional, rangeId, true));
}

bool ParElem::appendFloat(float value)
{
    return appendRepetition(std::make_unique<ParElemFixed>(value, direction, optional, rangeId, true, precision));
}

bool ParElem::appendFixedPoint(const FixedPoint& value)
{
    return appendRepetition(std::make_unique<ParElemFixed>(value, direction, optional, rangeId, true, precision));
}

bool ParElem::appendStr(const char* text)
{
    return appendRepetition(std::make_unique<ParElemStr>(text, direction, optional, rangeId, true));
}

bool ParElem::appendInstr(TotabSignal* instruction)
{
    return appendRepetition(std::make_unique<ParElemInstr>(instruction, direction, optional, rangeId, true));
}

int32_t ParElem::countGiven() const
{
    int32_t count = 0;
    for (const ParElem* parameter = this; parameter != nullptr; parameter = parameter->next.get())
    {
        count += parameter->given ? 1 : 0;
        if (parameter->repetitions != nullptr)
            count += parameter->repetitions->countGiven();
    }
    return count;
}

void ParElem::clearGiven()
{
    for (ParElem* parameter = this; parameter != nullptr; parameter = parameter->next.get())
    {
        parameter->repetitions.reset();
        parameter->given = false;
    }
}

int32_t ParElem::totalWidth() const
{
    int32_t total = 0;
    for (const ParElem* parameter = this; parameter != nullptr; parameter = parameter->next.get())
    {
        if (parameter->width == -1)
            return -1;
        total += parameter->width;
    }
    return total;
}

std::unique_ptr<ParElem> ParElem::emptyCopy() const
{
    std::unique_ptr<ParElem> head;
    std::unique_ptr<ParElem>* slot = &head;
    for (const ParElem* parameter = this; parameter != nullptr; parameter = parameter->next.get())
    {
        std::unique_ptr<ParElem> copy = parameter->makeBlank();
        copy->direction = parameter->direction;
        copy->optional = parameter->optional;
        copy->rangeId = parameter->rangeId;
        copy->repeatable = parameter->repeatable;
        copy->precision = parameter->precision;
        copy->width = parameter->width;
        copy->given = false;
        *slot = std::move(copy);
        slot = &(*slot)->next;
    }
    return head;
}

void ParElem::appendValueText(std::string& text)
{
    text += getStr();
}

void ParElem::collectText(std::string& text, int32_t wantedDirection, bool& first)
{
    for (ParElem* element = this; element != nullptr; element = element->next.get())
    {
        if (element->given && (element->direction == DIR_INOUT || element->direction == wantedDirection))
        {
            if (!first)
                text += ',';
            first = false;
            element->appendValueText(text);
        }
        if (element->repetitions != nullptr)
            element->repetitions->collectText(text, wantedDirection, first);
    }
}

void ParElem::appendText(std::string& text, int32_t wantedDirection)
{
    bool first = true;
    collectText(text, wantedDirection, first);
}

void ParElem::setHexPredicate(HexPredicate predicate)
{
    hexPredicate.store(predicate);
}

bool ParElem::isHexOutput()
{
    const HexPredicate predicate = hexPredicate.load();
    return predicate != nullptr && predicate();
}
