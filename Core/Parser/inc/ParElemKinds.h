#pragma once

#include "FixedPoint.h"
#include "ParElem.h"

// The four kinds of argument elements. The constructors with a value make a given element; the default
// constructors make the empty element that the serialised form is read into.

// An integer argument.
class ParElemInt : public ParElem
{
public:
    ParElemInt();
    ParElemInt(int32_t value, int32_t direction, bool optional, int32_t rangeId, bool repeatable);

    bool setFixedPoint(const FixedPoint& value) override;
    bool setFloat(float value) override;
    bool setStr(const char* text) override;
    bool setInt(int32_t value) override;
    bool setScaled(int32_t raw) override;
    int32_t getInt() override;
    const char* getStr() override;
    float getFloat() override;
    FixedPoint getFixedPoint() override;
    int32_t getScaled() override;

protected:
    std::unique_ptr<ParElem> makeBlank() const override;
    void serializeValue(int32_t mode, uint8_t*& cursor, uint32_t& remaining) override;

private:
    int32_t value = 0;
    std::string text;  // the last text form given out, at most 11 characters
};

// A fixed-point argument ("float" in a syntax); its precision, when set, fixes its decimals.
class ParElemFixed : public ParElem
{
public:
    ParElemFixed();
    ParElemFixed(float value, int32_t direction, bool optional, int32_t rangeId, bool repeatable, int32_t precision);
    ParElemFixed(const FixedPoint& value, int32_t direction, bool optional, int32_t rangeId, bool repeatable,
                 int32_t precision);

    bool setFixedPoint(const FixedPoint& value) override;
    bool setFloat(float value) override;
    bool setStr(const char* text) override;
    bool setInt(int32_t value) override;
    bool setScaled(int32_t raw) override;
    int32_t getInt() override;
    const char* getStr() override;
    float getFloat() override;
    FixedPoint getFixedPoint() override;
    int32_t getScaled() override;
    void setPrecision(int32_t value) override;

protected:
    std::unique_ptr<ParElem> makeBlank() const override;
    void serializeValue(int32_t mode, uint8_t*& cursor, uint32_t& remaining) override;

private:
    void store(const FixedPoint& number);

    FixedPoint value;
};

// A string argument of at most MAX_STRING_LENGTH characters.
class ParElemStr : public ParElem
{
public:
    ParElemStr();
    ParElemStr(const char* text, int32_t direction, bool optional, int32_t rangeId, bool repeatable);

    bool setFixedPoint(const FixedPoint& value) override;
    bool setFloat(float value) override;
    bool setStr(const char* text) override;
    bool setInt(int32_t value) override;
    bool setScaled(int32_t raw) override;
    int32_t getInt() override;
    const char* getStr() override;

protected:
    std::unique_ptr<ParElem> makeBlank() const override;
    void serializeValue(int32_t mode, uint8_t*& cursor, uint32_t& remaining) override;
    void appendValueText(std::string& out) override;

private:
    std::string text;
};

// A nested instruction ("instr" in a syntax): the parsed command and its text of at most
// MAX_INSTRUCTION_LENGTH characters. The element owns the nested command.
class ParElemInstr : public ParElem
{
public:
    ParElemInstr();
    ParElemInstr(TotabSignal* instruction, int32_t direction, bool optional, int32_t rangeId, bool repeatable);
    ~ParElemInstr() override;

    bool setInstr(TotabSignal* instruction) override;
    bool setStr(const char* text) override;
    const char* getStr() override;
    TotabSignal* getInstr() override;
    TotabSignal* takeInstr() override;

protected:
    std::unique_ptr<ParElem> makeBlank() const override;
    void serializeValue(int32_t mode, uint8_t*& cursor, uint32_t& remaining) override;
    void handOverValue(int32_t newOwner, int32_t queuePid) override;
    void appendValueText(std::string& out) override;

private:
    void dropInstruction();

    std::string text;
    TotabSignal* instruction = nullptr;
};
