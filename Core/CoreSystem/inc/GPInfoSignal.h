#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "SigBase.h"

// A general-purpose report for the misc main of a core (or any process that asks for one): a number,
// the process it is about or comes from (0 when not given), a free text and optional further numbers.
// Only the signal header travels in the stream; the payload goes by pointer within the program. Only the
// thread that holds it touches it: its maker until it is sent, then its receiver.
class GPInfoSignal : public SigBase
{
    TYPED_OBJECT(GPInfoSignal)

public:
    // No further numbers.
    GPInfoSignal(int32_t value, int32_t process, const std::string& text);
    // Value 0 and a copy of the numbers.
    GPInfoSignal(const std::vector<uint32_t>& numbers, int32_t process, const std::string& text);
    ~GPInfoSignal() override;

    int32_t getValue() const { return mValue; }
    void setValue(int32_t value) { mValue = value; }
    int32_t getProcess() const { return mProcess; }
    void setProcess(int32_t process) { mProcess = process; }
    std::string& getText() { return mText; }
    const std::string& getText() const { return mText; }
    void setText(const std::string& text) { mText = text; }
    std::vector<uint32_t>& getNumbers() { return mNumbers; }
    const std::vector<uint32_t>& getNumbers() const { return mNumbers; }
    void setNumbers(const std::vector<uint32_t>& numbers) { mNumbers = numbers; }

private:
    int32_t mValue;
    int32_t mProcess;
    std::string mText;
    std::vector<uint32_t> mNumbers;
};
