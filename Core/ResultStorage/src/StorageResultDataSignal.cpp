/*
 * Carries a block of bytes, its length and a flag that tells whether the signal must delete[] it.
 * SetData stores a block, TakeData moves it out with the duty to delete it, and the destructor
 * frees what is still owned.
 */
#include "StorageResultDataSignal.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(StorageResultDataSignal, SigBase, SignalType::KIND_SIGNAL, "StorageResultDataSignal",
                    &newTypedObject<StorageResultDataSignal>)

StorageResultDataSignal::StorageResultDataSignal() = default;

StorageResultDataSignal::~StorageResultDataSignal()
{
    FreeOwnedBytes();
}

void StorageResultDataSignal::FreeOwnedBytes()
{
    if (owns)
        delete[] bytes;
    bytes = nullptr;
    owns = false;
    length = 0;
}

void StorageResultDataSignal::SetData(uint8_t* newBytes, uint16_t newLength, bool newOwns)
{
    // Setting the same pointer again changes length and ownership without freeing the bytes.
    if (newBytes != bytes)
        FreeOwnedBytes();
    bytes = newBytes;
    length = newLength;
    owns = newOwns;
}

void StorageResultDataSignal::TakeData(uint8_t*& outBytes, uint16_t& outLength, bool& outOwns)
{
    outBytes = bytes;
    outLength = length;
    outOwns = owns;
    bytes = nullptr;
    length = 0;
    owns = false;
}
