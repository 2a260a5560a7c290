#include "TelnetShellSig.h"

#include "Assertion.h"
#include "SignalType.h"

TYPED_OBJECT_DEFINE(TelnetShellSig, SigBase, SignalType::KIND_SIGNAL, "TelnetShellSig")

TelnetShellSig::TelnetShellSig() : buffer(nullptr), length(0), connection(0) {}

TelnetShellSig::~TelnetShellSig()
{
    delete[] buffer;
}

void TelnetShellSig::attachBuffer(uint8_t* newBuffer, int32_t newLength)
{
    delete[] buffer;
    buffer = newBuffer;
    length = newLength;
}

void TelnetShellSig::detachBuffer(uint8_t*& detached, int32_t& detachedLength)
{
    if (buffer == nullptr)
        PANIC("detachBuffer: no buffer attached");
    detached = buffer;
    detachedLength = buffer != nullptr ? length : 0;
    buffer = nullptr;
    length = 0;
}
