/*
 * Keeps a bottle's counter numbers across restarts. The first report only starts the restore,
 * which presets the counter from the stored block; reports are then dropped until the restored
 * numbers have come back. From there on each report is compared with the stored numbers, written
 * if it differs enough, and judged by the base class.
 */
#include "SolventBottleSlave.h"

#include "DiagCounter.h"
#include "NVRAMHandler.h"
#include "Trace.h"
#include "TraceScope.h"

#include <cstdlib>

namespace
{
TraceScope scope("SolventBottle");
constexpr int32_t COUNTER_STORAGE = 0;

// Goes through unsigned words, so negative numbers keep their bits; 10000 becomes the bytes 0x10
// 0x27 0x00 0x00.
void encode(const int32_t (&numbers)[3], uint8_t (&bytes)[SolventBottleSlave::BLOCK_SIZE])
{
    for (int i = 0; i < 3; ++i)
    {
        const auto word = static_cast<uint32_t>(numbers[i]);
        for (int b = 0; b < 4; ++b)
            bytes[4 * i + b] = static_cast<uint8_t>(word >> (8 * b));
    }
}

void decode(const uint8_t (&bytes)[SolventBottleSlave::BLOCK_SIZE], int32_t (&numbers)[3])
{
    for (int i = 0; i < 3; ++i)
    {
        uint32_t word = 0;
        for (int b = 0; b < 4; ++b)
            word |= static_cast<uint32_t>(bytes[4 * i + b]) << (8 * b);
        numbers[i] = static_cast<int32_t>(word);
    }
}

bool movedByStep(int32_t now, int32_t before, double step)
{
    // The difference is taken in 64 bits, so numbers at opposite ends of the range cannot
    // overflow. With a step of 10000 and 0 stored, 9999 is not a move and 10000 is.
    return std::llabs(static_cast<int64_t>(now) - before) >= step;
}
}  // namespace

SolventBottleSlave::SolventBottleSlave(const std::string& name, int32_t a, int32_t b, int32_t c, int32_t d,
                                       int32_t counterNumber, double unit, int32_t nvStep)
    : SolventBottle(name, a, b, c, d, counterNumber, unit, COUNTER_STORAGE), nvStep(nvStep)
{
}

SolventBottleSlave::~SolventBottleSlave()
{
    // Out of the process's reach before this part of the bottle goes.
    detach();
}

void SolventBottleSlave::setup(uint8_t bottleKey, int32_t eventController)
{
    SolventBottle::setup(bottleKey, eventController);
    uint8_t initial[BLOCK_SIZE];
    encode(stored, initial);
    if (NVRAMHandler* nvram = NVRAMHandler::instanceForCore())
        nvHandle = nvram->allocate(getName(), BLOCK_SIZE, initial, NVRAMHandler::CLASS_PERIODIC);
}

void SolventBottleSlave::update(int32_t value, int32_t secondValue, int32_t limit)
{
    if (!loaded)
    {
        restore();
        return;
    }
    // Larger numbers than the stored ones are accepted, as volume may be drawn meanwhile. With
    // 50000, 40000 and 1000 stored, a report of 50000, 40000 and 0 is still dropped.
    if (restoring)
    {
        // The limit's preset reports last, and always: until its report the numbers are partly restored,
        // and nothing is written or judged on them.
        if (limit != stored[2] || value < stored[0] || secondValue < stored[1])
            return;
        restoring = false;
    }
    const double step = nvStep * getUnit();
    if (movedByStep(value, stored[0], step) || movedByStep(secondValue, stored[1], step) || limit != stored[2])
    {
        stored[0] = value;
        stored[1] = secondValue;
        stored[2] = limit;
        writeBlock();
        TRACE_STREAM(scope, 1, getName() << " writes to NVRAM " << value << " " << secondValue << " " << limit);
    }
    evaluateLevels(secondValue, limit);
}

void SolventBottleSlave::restore()
{
    loaded = true;
    uint8_t bytes[BLOCK_SIZE] = {};
    NVRAMHandler* nvram = NVRAMHandler::instanceForCore();
    // If there is no handler, no block or the read fails, stored keeps its zeros and these are
    // preset instead.
    if (nvram != nullptr && nvHandle != NO_HANDLE && nvram->read(nvHandle, bytes, BLOCK_SIZE))
        decode(bytes, stored);
    DiagCounter* counter = getCounter();
    if (counter == nullptr)
        return;
    restoring = true;
    // The limit goes last because update takes its arrival as the sign that the two numbers before
    // it are in place.
    counter->presetTotal(stored[0]);
    counter->presetValue(stored[1]);
    counter->setLimit(stored[2]);
}

void SolventBottleSlave::writeBlock()
{
    uint8_t bytes[BLOCK_SIZE];
    encode(stored, bytes);
    NVRAMHandler* nvram = NVRAMHandler::instanceForCore();
    if (nvram != nullptr && nvHandle != NO_HANDLE)
        (void)nvram->write(nvHandle, bytes, BLOCK_SIZE);
}
