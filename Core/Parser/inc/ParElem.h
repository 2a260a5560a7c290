#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "SerializeBase.h"

class FixedPoint;
class TotabSignal;

// One argument of a parsed command: a parameter position of the command's syntax with its value. The
// parameters of a command form a chain through next; a repeatable parameter keeps its further values
// in a repetition chain. The concrete kinds (integer, fixed-point, string, nested instruction) are in
// ParElemKinds.h; each converts between its value and the others' types as far as that makes sense and
// reports a conversion that does not with a panic.
//
// A chain belongs to the process that owns its parsed command and is used by that process's thread
// only; the hexadecimal predicate is the one value read by every thread.
class ParElem : public SerializeBase
{
public:
    static constexpr int32_t TYPE_UNDEFINED = 0;
    static constexpr int32_t TYPE_INT = 1;
    static constexpr int32_t TYPE_FIXED = 2;
    static constexpr int32_t TYPE_STR = 3;
    static constexpr int32_t TYPE_INSTR = 4;

    static constexpr int32_t DIR_IN = 1;
    static constexpr int32_t DIR_OUT = 2;
    static constexpr int32_t DIR_INOUT = 3;

    // Characters kept of a string value and of a nested instruction's text.
    static constexpr size_t MAX_STRING_LENGTH = 999;
    static constexpr size_t MAX_INSTRUCTION_LENGTH = 1000;

    // Decides per call whether integers are written in hexadecimal.
    using HexPredicate = bool (*)();

    ~ParElem() override;
    ParElem(const ParElem&) = delete;
    ParElem& operator=(const ParElem&) = delete;

    // Value setters; each answers whether the value was stored (and the element is then given).
    virtual bool setInstr(TotabSignal* instruction);
    virtual bool setFixedPoint(const FixedPoint& value);
    virtual bool setFloat(float value);
    virtual bool setStr(const char* text);
    virtual bool setInt(int32_t value);
    virtual bool setScaled(int32_t raw);
    // Value getters, converted to the type asked for.
    virtual int32_t getInt();
    virtual const char* getStr();
    virtual float getFloat();
    virtual FixedPoint getFixedPoint();
    virtual TotabSignal* getInstr();
    // The nested instruction, detached (the caller owns it); none for the other kinds.
    virtual TotabSignal* takeInstr();
    virtual int32_t getScaled();
    // Hands the chain from here on, repetitions and nested instructions included, to another owning
    // process.
    void setOwner(int32_t newOwner, int32_t queuePid);
    virtual void setPrecision(int32_t value);

    // The element's fields, its repetition chain, its next chain, its width and its value.
    void SerializeData(int32_t mode, uint8_t*& cursor, uint32_t& remaining) final;
    // A chain behind a presence byte per element slot (1: an element follows, 0: end). The read pass
    // makes each element by the type that follows the presence byte and fails on an unknown type.
    static void serializeChain(std::unique_ptr<ParElem>& head, int32_t mode, uint8_t*& cursor, uint32_t& remaining);
    // The size and write passes of serializeChain over a chain that the caller keeps.
    static void writeChain(ParElem* head, int32_t mode, uint8_t*& cursor, uint32_t& remaining);

    int32_t getType() const { return type; }
    bool isRepeatable() const { return repeatable; }
    // A repeatable element has no fixed width.
    void setRepeatable(bool value);
    int32_t getDirection() const { return direction; }
    int32_t getRangeId() const { return rangeId; }
    int32_t getPrecision() const { return precision; }
    bool isOptional() const { return optional; }
    bool isGiven() const { return given; }
    void setGiven(bool value) { given = value; }
    int32_t getWidth() const { return width; }
    // Changes the width of an element that is not repeatable.
    void setWidth(int32_t value);
    ParElem* getNext() const { return next.get(); }
    void setNext(std::unique_ptr<ParElem> element) { next = std::move(element); }
    // The link to the next parameter, for building a chain in order.
    std::unique_ptr<ParElem>& nextSlot() { return next; }
    ParElem* getRepetitions() const { return repetitions.get(); }

    // The element that holds value rep of the parameter at index, or none.
    ParElem* find(int32_t index, int32_t rep);
    // The parameter at index, or none.
    ParElem* nth(int32_t index);
    // Appends a value to this repeatable parameter's repetition chain, as a repeatable element with this
    // parameter's direction, range and precision; refused (and the element dropped) when this parameter
    // is not repeatable or the element is of another kind.
    bool appendRepetition(std::unique_ptr<ParElem> element);
    bool appendInt(int32_t value);
    bool appendFloat(float value);
    bool appendFixedPoint(const FixedPoint& value);
    bool appendStr(const char* text);
    // Takes the instruction when it is appended; otherwise it is freed.
    bool appendInstr(TotabSignal* instruction);

    // Given values in the whole chain, repetitions included.
    int32_t countGiven() const;
    // Drops every repetition chain and marks every element not given.
    void clearGiven();
    // Sum of the widths of the parameter chain; -1 when one of them is -1.
    int32_t totalWidth() const;
    // The same parameters without values (strings "-"), widths kept, repetitions left out.
    std::unique_ptr<ParElem> emptyCopy() const;
    // Appends the given values of that direction (in-out values always), depth first, separated by
    // commas; strings and instructions quoted.
    void appendText(std::string& text, int32_t wantedDirection);

    // Installs the process-wide predicate (null: decimal always).
    static void setHexPredicate(HexPredicate predicate);
    static bool isHexOutput();

protected:
    ParElem(int32_t type, int32_t direction, bool optional, int32_t rangeId, bool repeatable, int32_t precision,
            bool given);

    // An element of the same kind with the start value of a template.
    virtual std::unique_ptr<ParElem> makeBlank() const = 0;
    // The kind's value part of the serialised form.
    virtual void serializeValue(int32_t mode, uint8_t*& cursor, uint32_t& remaining) = 0;
    // Hands a value that is itself a signal to another owning process.
    virtual void handOverValue(int32_t newOwner, int32_t queuePid);
    // The text form of the value in an answer.
    virtual void appendValueText(std::string& text);

    // The panic of a setter that does not take the type, and of a getter that cannot answer it.
    static void illegalValue();
    static void illegalAccess();

    int32_t type;
    bool repeatable;
    int32_t direction;
    int32_t rangeId;
    int32_t precision;
    bool optional;
    bool given;
    std::unique_ptr<ParElem> repetitions;
    std::unique_ptr<ParElem> next;
    int32_t width = -1;

private:
    void collectText(std::string& text, int32_t wantedDirection, bool& first);
};
