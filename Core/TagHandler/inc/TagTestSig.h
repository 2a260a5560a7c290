#pragma once

#include <cstdint>
#include <string>

#include "SigBase.h"

class TagObject;

// The tag handler's order to a tag test process to test a tag object for a number of runs, answered
// with the complete runs, the step at which the test ended and its error (0 success, 1 aborted, 2 a
// wait ran out or the tag went into Error, 3 the text read back differs, else the tag object's result).
// Only the thread that holds it touches it.
class TagTestSig : public SigBase
{
    TYPED_OBJECT(TagTestSig)

public:
    static constexpr int32_t STEP_END = 10;

    TagTestSig(const std::string& tagName, int32_t block, TagObject* tag, uint32_t runs);
    ~TagTestSig() override;

    const std::string& getTagName() const { return tagName; }
    int32_t getBlock() const { return block; }
    TagObject* getTagObject() const { return tag; }
    // The serial of the tested tag object, which the events of the test name.
    int32_t getTagSerial() const { return tagSerial; }
    uint32_t getRuns() const { return runs; }
    uint32_t getRunsDone() const { return runsDone; }
    void setRunsDone(uint32_t value) { runsDone = value; }
    int32_t getLastStep() const { return lastStep; }
    void setLastStep(int32_t value) { lastStep = value; }
    int32_t getError() const { return error; }
    void setError(int32_t value) { error = value; }

private:
    std::string tagName;
    int32_t block;
    TagObject* tag;
    int32_t tagSerial;
    uint32_t runs;
    uint32_t runsDone = 0;
    int32_t lastStep = STEP_END;
    int32_t error = 0;
};
