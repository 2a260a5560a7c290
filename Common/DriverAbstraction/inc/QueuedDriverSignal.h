#pragma once

#include "SigBase.h"

class Peripheral;
class QueuedDriver;
class TagList;

// One operation of a queued driver, executed by one of the driver's processes and answered back to
// its sender with the result set. Only the signal header travels in the stream; the request itself
// goes by pointer within the program. Only the thread that holds it touches it: its caller until it is
// sent, then the driver process, then the caller again.
class QueuedDriverSignal : public SigBase
{
    TYPED_OBJECT(QueuedDriverSignal)

public:
    // No driver and operation 0: what the registry makes from the class number.
    QueuedDriverSignal();
    // operation: a bios operation code (DriverBase::Operation); every other field 0.
    QueuedDriverSignal(QueuedDriver* driver, uint32_t operation);
    ~QueuedDriverSignal() override;

    QueuedDriver* getDriver() const { return mDriver; }
    uint32_t getOperation() const { return mOperation; }

    TagList* getTagList() const { return mTagList; }
    void setTagList(TagList* tags) { mTagList = tags; }
    uint32_t getUnit() const { return mUnit; }
    void setUnit(uint32_t unit) { mUnit = unit; }

    // The arguments of an open.
    void setOpenArguments(uint32_t openWord, Peripheral* peripheral, uint32_t furtherWord);
    uint32_t getOpenWord() const { return mOpenWord; }
    Peripheral* getPeripheral() const { return mPeripheral; }
    uint32_t getFurtherWord() const { return mFurtherWord; }

    // The arguments of a write or read.
    void setTransferArguments(uint32_t word, void* buffer, uint32_t length);
    uint32_t getTransferWord() const { return mTransferWord; }
    void* getBuffer() const { return mBuffer; }
    uint32_t getLength() const { return mLength; }
    // The length field itself, which a write or read updates.
    uint32_t* lengthField() { return &mLength; }

    int32_t getResult() const { return mResult; }
    void setResult(int32_t result) { mResult = result; }

private:
    QueuedDriver* mDriver;
    uint32_t mOperation;
    TagList* mTagList;
    uint32_t mUnit;
    uint32_t mOpenWord;
    Peripheral* mPeripheral;
    uint32_t mFurtherWord;
    uint32_t mTransferWord;
    void* mBuffer;
    uint32_t mLength;
    int32_t mResult;
};
