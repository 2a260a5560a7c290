#include "LanUnitCutter.h"

#include "LanToTavok.h"
#include "LanToTavokTrace.h"
#include "TavokFrameLength.h"
#include "Trace.h"

LanUnitCutter::LanUnitCutter(uint8_t connectionSlot) : slot(connectionSlot) {}

bool LanUnitCutter::begin(const uint8_t lengthBytes[2])
{
    const uint16_t frameLength = static_cast<uint16_t>(lengthBytes[0] << 8 | lengthBytes[1]);
    if (!isValidFrameLength(frameLength))
    {
        refusedLength = frameLength;
        return false;
    }
    unit.reset(new TavokSig());
    unit->setSource(LanToTavok::LAN_SOURCE);
    unit->setNode(slot);
    missing = unit->beginReceive(lengthBytes);
    return true;
}

bool LanUnitCutter::take(const uint8_t* bytes, uint16_t count, std::vector<SignalHandle<TavokSig>>& complete)
{
    uint16_t left = count;
    if (haveSpare)
    {
        // The previous read ended after the first byte of a frame length: join it with this one's first.
        haveSpare = false;
        const uint8_t lengthBytes[2] = {spare, bytes[0]};
        if (!begin(lengthBytes))
            return false;
        unit->copyToSignal(lengthBytes, 2);
        missing = static_cast<uint16_t>(missing - 2);
        ++bytes;
        --left;
        TRACE_STREAM(lanToTavokScope, 1, "LanIn_" << unsigned{slot} << ": inserted spare byte. bytesLeft=" << left);
    }
    while (left > 0)
    {
        if (!unit)
        {
            if (left == 1)
            {
                spare = bytes[0];
                haveSpare = true;
                return true;
            }
            if (!begin(bytes))
                return false;
        }
        if (left < missing)
        {
            unit->copyToSignal(bytes, left);
            missing = static_cast<uint16_t>(missing - left);
            return true;
        }
        unit->copyToSignal(bytes, missing);
        complete.push_back(std::move(unit));
        bytes += missing;
        left = static_cast<uint16_t>(left - missing);
        missing = 0;
    }
    return true;
}
