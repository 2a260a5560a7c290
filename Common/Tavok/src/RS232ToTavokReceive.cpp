// Receiving of the RS232 transport: single bytes while it waits for a red card, then a head and a body
// per unit.
#include <cstring>
#include <string>

#include "Assertion.h"
#include "NetworkSig.h"
#include "RS232CallbackSignal.h"
#include "RS232Driver.h"
#include "RS232ToTavok.h"
#include "RS232ToTavokTrace.h"
#include "TavokFrameLength.h"
#include "Trace.h"

namespace
{
// A controller's connection request: a unit of frame length 6 on socket 0xFFFF with the data 0xFF 0xFF.
constexpr uint8_t RED_CARD[] = {0x00, 0x06, 0xFF, 0xFF, 0xFF, 0xFF};
} // namespace

int32_t RS232ToTavok::readInto(uint32_t length)
{
    requested = length;
    receiveBuffer = std::make_unique<uint8_t[]>(length);
    uint32_t room = length;
    const int32_t result = driver->Read(UNIT, 0, receiveBuffer.get(), &room, true);
    if (result != 1)
        receiveBuffer.reset();
    return result;
}

void RS232ToTavok::readFailed(const char* text, int32_t result)
{
    PANIC((text + std::to_string(result)).c_str());
    // Under a panic handler that returns, no read is outstanding: the line is given up like a failed read.
    resetInterface(STAT_RESET_BY_RS232);
}

void RS232ToTavok::startReading()
{
    if (state != STAT_INIT)
        return;
    phase = PHASE_HEADER;
    TRACE_STREAM(rs232CtrlScope, 1, "RS232::Start() read " << 1 << " bytes");
    const int32_t result = readInto(1);
    if (result != 1)
        PANIC(("RS232 Start(): Read returns " + std::to_string(result)).c_str());
}

void RS232ToTavok::handleIndication(const RS232CallbackSignal& indication)
{
    if (!receiveBuffer || indication.getBuffer() != reinterpret_cast<uintptr_t>(receiveBuffer.get()))
    {
        PANIC("RS232 Ind: wrong Buffer received ...");
        return;
    }
    if (indication.getStatus() != 0)
    {
        TRACE_STREAM(rs232CtrlScope, 1, "RS232 Indication: Reset due to Error");
        receiveBuffer.reset();
        return resetInterface(STAT_RESET_BY_RS232);
    }
    if (indication.getCount() != requested)
    {
        PANIC("RS232 Ind: wrong # of Bytes received ...");
        return;
    }
    switch (state)
    {
    case STAT_INIT:
        TRACE_STREAM(rs232CtrlScope, 1, "RS232 Indication: STAT_INIT");
        return takeRedCardByte(receiveBuffer[0]);
    case STAT_RESET_BY_RS232:
    case STAT_RESET_BY_TAVOK:
        TRACE_STREAM(rs232CtrlScope, 1,
                     "RS232 Indication: STAT_RESET_BY_" << (state == STAT_RESET_BY_RS232 ? "RS232" : "TAVOK"));
        receiveBuffer.reset();
        return resetInterface(state);
    default:
        TRACE_STREAM(rs232InScope, 1, "RS232 Indication: " << (phase == PHASE_HEADER ? "HEADER " : "BODY   ")
                                                           << indication.getCount() << " Bytes received");
        traceRS232Block(rs232InScope, receiveBuffer.get(), indication.getCount());
        return takeUnitBytes(receiveBuffer.get(), indication.getCount());
    }
}

void RS232ToTavok::takeRedCardByte(uint8_t byte)
{
    redCardWindow[windowCount++] = byte;
    receiveBuffer.reset();
    if (windowCount < RED_CARD_SIZE)
        return startReading();
    if (std::memcmp(redCardWindow, RED_CARD, RED_CARD_SIZE) == 0)
        return acceptRedCard();
    // Slide by one byte, so that a red card is found at any offset in the stream.
    std::memmove(redCardWindow, redCardWindow + 1, RED_CARD_SIZE - 1);
    windowCount = RED_CARD_SIZE - 1;
    startReading();
}

void RS232ToTavok::acceptRedCard()
{
    TRACE_STREAM(rs232CtrlScope, 1, "RS232 Indication: RedCard received");
    state = STAT_CONNECTED;
    phase = PHASE_HEADER;
    const int32_t result = readInto(TavokSig::HEAD_SIZE);
    TRACE_STREAM(rs232CtrlScope, 1, "RS232 Indication: send NetworkSig NEW_NODE");
    reportNode(NetworkSig::NEW_NODE);
    auto* request = new TavokSig();
    request->beginReceive(redCardWindow);
    request->copyToSignal(redCardWindow, RED_CARD_SIZE);
    returnToDispatcher(request, TavokSig::KIND_DATA, 0);
    // The controller has been announced, so a refused read ends its connection again.
    if (result != 1)
        readFailed("RS232 IndicationSig(): Read returns ", result);
}

void RS232ToTavok::takeUnitBytes(const uint8_t* bytes, uint32_t count)
{
    uint32_t next = TavokSig::HEAD_SIZE;
    if (phase == PHASE_HEADER)
    {
        if (inReception)
        {
            PANIC("RS232 Ind: 2 TavokSig ...");
            return;
        }
        inReception.reset(new TavokSig());
        const uint16_t frameLength = inReception->beginReceive(bytes);
        if (!isValidFrameLength(frameLength))
        {
            // No further unit can be found in the stream: the line is reset.
            TRACE_STREAM(rs232CtrlScope, 1, "WARNING: RS232 Indication: invalid frame length " << frameLength
                                                                                             << ", reset");
            receiveBuffer.reset();
            return resetInterface(STAT_RESET_BY_RS232);
        }
        inReception->copyToSignal(bytes, static_cast<uint16_t>(count));
        phase = PHASE_BODY;
        next = frameLength - TavokSig::HEAD_SIZE;
    }
    else
    {
        if (!inReception)
        {
            PANIC("RS232 Ind: LOST TavokSig ...");
            return;
        }
        inReception->copyToSignal(bytes, static_cast<uint16_t>(count));
        returnToDispatcher(inReception.release(), TavokSig::KIND_DATA, 0);
        phase = PHASE_HEADER;
    }
    const int32_t result = readInto(next);
    if (result != 1)
        readFailed("RS232 IndicationSig(): Read returns ", result);
}
