/*
 * Carries one driver operation to a process and its result back. The constructor clears all
 * arguments, and the setters fill those the operation needs.
 */
#include "QueuedDriverSignal.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(QueuedDriverSignal, SigBase, SignalType::KIND_SIGNAL, "QueuedDriverSignal",
                    &newTypedObject<QueuedDriverSignal>)

QueuedDriverSignal::QueuedDriverSignal() : QueuedDriverSignal(nullptr, 0) {}

QueuedDriverSignal::QueuedDriverSignal(QueuedDriver* driver, uint32_t operation)
    : mDriver(driver),
      mOperation(operation),
      mTagList(nullptr),
      mUnit(0),
      mOpenWord(0),
      mPeripheral(nullptr),
      mFurtherWord(0),
      mTransferWord(0),
      mBuffer(nullptr),
      mLength(0),
      mResult(0)
{
}

QueuedDriverSignal::~QueuedDriverSignal() = default;

void QueuedDriverSignal::setOpenArguments(uint32_t openWord, Peripheral* peripheral, uint32_t furtherWord)
{
    mOpenWord = openWord;
    mPeripheral = peripheral;
    mFurtherWord = furtherWord;
}

// The buffer is kept by address and must outlive the operation, while length is a copy that the
// operation may change.
void QueuedDriverSignal::setTransferArguments(uint32_t word, void* buffer, uint32_t length)
{
    mTransferWord = word;
    mBuffer = buffer;
    mLength = length;
}
