#include "ParElemKinds.h"

#include "QuotedText.h"
#include "TotabSignal.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace
{
// The integer value of a text: its leading decimal digits (with sign), 0 when there are none.
int32_t leadingInteger(const char* text)
{
    return static_cast<int32_t>(std::strtol(text, nullptr, 10));
}

std::string printed(const char* format, double value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

void readText(std::string& text, size_t maxLength, int32_t mode, uint8_t*& cursor, uint32_t& remaining)
{
    if (mode == SerializeBase::MODE_READ)
        text.clear();
    SerializeBase::serializeString(text, mode, cursor, remaining);
    if (text.size() > maxLength)
        text.resize(maxLength);
}
}  // namespace

// ---- integer ------------------------------------------------------------------------------------------

ParElemInt::ParElemInt() : ParElem(TYPE_UNDEFINED, 0, false, 0, false, 0, false) {}

ParElemInt::ParElemInt(int32_t value, int32_t direction, bool optional, int32_t rangeId, bool repeatable)
    : ParElem(TYPE_INT, direction, optional, rangeId, repeatable, -1, true), value(value)
{
    width = repeatable ? -1 : (optional ? 5 : 4);
}

bool ParElemInt::setFixedPoint(const FixedPoint& number)
{
    return setInt(number.getRawAt(0));
}

bool ParElemInt::setFloat(float number)
{
    return setInt(static_cast<int32_t>(number));
}

bool ParElemInt::setStr(const char* newText)
{
    return setInt(leadingInteger(newText));
}

bool ParElemInt::setInt(int32_t number)
{
    value = number;
    given = true;
    return true;
}

bool ParElemInt::setScaled(int32_t raw)
{
    return setInt(raw);
}

int32_t ParElemInt::getInt()
{
    return value;
}

const char* ParElemInt::getStr()
{
    char buffer[12];
    if (isHexOutput())
        std::snprintf(buffer, sizeof buffer, "0x%08X", static_cast<unsigned>(value));
    else
        std::snprintf(buffer, sizeof buffer, "%d", value);
    text = buffer;
    return text.c_str();
}

float ParElemInt::getFloat()
{
    return static_cast<float>(value);
}

FixedPoint ParElemInt::getFixedPoint()
{
    return FixedPoint(value);
}

int32_t ParElemInt::getScaled()
{
    return value;
}

std::unique_ptr<ParElem> ParElemInt::makeBlank() const
{
    return std::make_unique<ParElemInt>(0, direction, optional, rangeId, repeatable);
}

void ParElemInt::serializeValue(int32_t mode, uint8_t*& cursor, uint32_t& remaining)
{
    readText(text, 11, mode, cursor, remaining);
    serializeI32(value, mode, cursor, remaining);
}

// ---- fixed point --------------------------------------------------------------------------------------

ParElemFixed::ParElemFixed() : ParElem(TYPE_UNDEFINED, 0, false, 0, false, 0, false) {}

ParElemFixed::ParElemFixed(float number, int32_t direction, bool optional, int32_t rangeId, bool repeatable,
                           int32_t precision)
    : ParElemFixed(FixedPoint(static_cast<double>(number)), direction, optional, rangeId, repeatable, precision)
{
}

ParElemFixed::ParElemFixed(const FixedPoint& number, int32_t direction, bool optional, int32_t rangeId,
                           bool repeatable, int32_t precision)
    : ParElem(TYPE_FIXED, direction, optional, rangeId, repeatable, precision, true)
{
    store(number);
    width = repeatable ? -1 : (optional ? 9 : 8);
}

void ParElemFixed::store(const FixedPoint& number)
{
    value = number;
    if (precision != -1)
        value.setDecimals(precision);
    given = true;
}

bool ParElemFixed::setFixedPoint(const FixedPoint& number)
{
    store(number);
    return true;
}

bool ParElemFixed::setFloat(float number)
{
    store(FixedPoint(static_cast<double>(number)));
    return true;
}

bool ParElemFixed::setStr(const char* newText)
{
    FixedPoint number;
    if (!number.fromString(newText))
    {
        illegalValue();
        given = false;
        return false;
    }
    store(number);
    return true;
}

bool ParElemFixed::setInt(int32_t number)
{
    store(FixedPoint(number));
    return true;
}

bool ParElemFixed::setScaled(int32_t raw)
{
    store(FixedPoint::fromRaw64(raw, std::max(precision, 0)));
    return true;
}

int32_t ParElemFixed::getInt()
{
    return value.getRawAt(0);
}

const char* ParElemFixed::getStr()
{
    return precision == 9 ? value.toShortString() : value.toString();
}

float ParElemFixed::getFloat()
{
    return static_cast<float>(value.toDouble());
}

FixedPoint ParElemFixed::getFixedPoint()
{
    return value;
}

int32_t ParElemFixed::getScaled()
{
    return value.getRawAt(std::max(value.getDecimals(), 0));
}

void ParElemFixed::setPrecision(int32_t newPrecision)
{
    precision = newPrecision;
    if (precision != -1)
        value.setDecimals(precision);
}

std::unique_ptr<ParElem> ParElemFixed::makeBlank() const
{
    return std::make_unique<ParElemFixed>(0.0F, direction, optional, rangeId, repeatable, precision);
}

void ParElemFixed::serializeValue(int32_t mode, uint8_t*& cursor, uint32_t& remaining)
{
    serializeFixedPoint(value, mode, cursor, remaining);
}

// ---- string -------------------------------------------------------------------------------------------

ParElemStr::ParElemStr() : ParElem(TYPE_UNDEFINED, 0, false, 0, false, 0, false) {}

ParElemStr::ParElemStr(const char* newText, int32_t direction, bool optional, int32_t rangeId, bool repeatable)
    : ParElem(TYPE_STR, direction, optional, rangeId, repeatable, -1, true)
{
    setStr(newText);
}

bool ParElemStr::setFixedPoint(const FixedPoint& number)
{
    return setStr(number.toString());
}

bool ParElemStr::setFloat(float number)
{
    return setStr(printed("%f", static_cast<double>(number)).c_str());
}

bool ParElemStr::setStr(const char* newText)
{
    text.assign(newText != nullptr ? newText : "");
    if (text.size() > MAX_STRING_LENGTH)
        text.resize(MAX_STRING_LENGTH);
    given = true;
    return true;
}

bool ParElemStr::setInt(int32_t number)
{
    return setStr(std::to_string(number).c_str());
}

bool ParElemStr::setScaled(int32_t)
{
    illegalValue();
    given = false;
    return false;
}

int32_t ParElemStr::getInt()
{
    return leadingInteger(text.c_str());
}

const char* ParElemStr::getStr()
{
    return text.c_str();
}

std::unique_ptr<ParElem> ParElemStr::makeBlank() const
{
    return std::make_unique<ParElemStr>("-", direction, optional, rangeId, repeatable);
}

void ParElemStr::serializeValue(int32_t mode, uint8_t*& cursor, uint32_t& remaining)
{
    readText(text, MAX_STRING_LENGTH, mode, cursor, remaining);
}

void ParElemStr::appendValueText(std::string& out)
{
    appendQuoted(out, text);
}

// ---- nested instruction -------------------------------------------------------------------------------

ParElemInstr::ParElemInstr() : ParElem(TYPE_UNDEFINED, 0, false, 0, false, 0, false) {}

ParElemInstr::ParElemInstr(TotabSignal* nested, int32_t direction, bool optional, int32_t rangeId, bool repeatable)
    : ParElem(TYPE_INSTR, direction, optional, rangeId, repeatable, -1, true)
{
    setInstr(nested);
}

ParElemInstr::~ParElemInstr()
{
    dropInstruction();
}

void ParElemInstr::dropInstruction()
{
    if (instruction != nullptr)
        instruction->free();
    instruction = nullptr;
}

bool ParElemInstr::setInstr(TotabSignal* nested)
{
    if (nested != instruction)
        dropInstruction();
    instruction = nested;
    text.assign(nested != nullptr ? nested->getInstruction() : "");
    if (text.size() > MAX_INSTRUCTION_LENGTH)
        text.resize(MAX_INSTRUCTION_LENGTH);
    given = true;
    return true;
}

bool ParElemInstr::setStr(const char* newText)
{
    illegalValue();
    text.assign(newText != nullptr ? newText : "");
    if (text.size() > MAX_INSTRUCTION_LENGTH)
        text.resize(MAX_INSTRUCTION_LENGTH);
    given = false;
    return false;
}

const char* ParElemInstr::getStr()
{
    return text.c_str();
}

TotabSignal* ParElemInstr::getInstr()
{
    return instruction;
}

TotabSignal* ParElemInstr::takeInstr()
{
    TotabSignal* nested = instruction;
    instruction = nullptr;
    return nested;
}

void ParElemInstr::handOverValue(int32_t newOwner, int32_t queuePid)
{
    if (instruction != nullptr)
        instruction->setOwner(newOwner, queuePid);
}

std::unique_ptr<ParElem> ParElemInstr::makeBlank() const
{
    return std::make_unique<ParElemInstr>(nullptr, direction, optional, rangeId, repeatable);
}

void ParElemInstr::serializeValue(int32_t mode, uint8_t*& cursor, uint32_t& remaining)
{
    readText(text, MAX_INSTRUCTION_LENGTH, mode, cursor, remaining);
    uint8_t present = instruction != nullptr ? 1 : 0;
    serializeU8(present, mode, cursor, remaining);
    if (mode == MODE_READ)
    {
        dropInstruction();
        if (failed(cursor) || present == 0)
            return;
        instruction = new TotabSignal(0);
    }
    if (instruction != nullptr)
        instruction->SerializeData(mode, cursor, remaining);
}

void ParElemInstr::appendValueText(std::string& out)
{
    appendQuoted(out, text);
}
