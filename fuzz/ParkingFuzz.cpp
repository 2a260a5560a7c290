// Reads arbitrary bytes as a peak-parking path the controller defines entry by entry and the parking
// steps a run then takes: the first byte is the path's id and counts its entries (at most 63), each
// entry is four bytes (number, valve position as a signed word, and a byte whose bit 0 is the ignore
// flag and whose next three bits are the deck, less one), and every further byte is one step of the run. The path is
// accepted with its own checksum; nothing may crash, panic or read outside the decks.
#include "DiagBuffer.h"
#include "OSUtilBlock.h"
#include "ParkPosition.h"
#include "Parking.h"
#include "support/BlockRunner.h"

#include <cstddef>
#include <cstdint>

namespace
{
constexpr size_t ENTRY_SIZE = 4;

void Step(Parking& parking, uint8_t step)
{
    ParkPosition first = ParkPosition::none();
    ParkPosition second = ParkPosition::none();
    int32_t code = 0;
    switch (step % 16)
    {
    case 0: (void)parking.startParking(); break;
    case 1: (void)parking.nextParking((step & 0x10) != 0); break;
    case 2: (void)parking.doneParking(); break;
    case 3: (void)parking.startRepetition(); break;
    case 4: (void)parking.nextRepetition(); break;
    case 5: (void)parking.frontRepetition(); break;
    case 6: (void)parking.backRepetition((step & 0x10) != 0); break;
    case 7: (void)parking.doneRepetitions(); break;
    case 8: parking.preParking(); break;
    case 9: parking.lostParking(step >> 4, step, step & 3); break;
    case 10: parking.setPositionLimit((step >> 4) - 2); break;
    case 11: parking.incrementParkCount("fuzz"); break;
    case 12: (void)parking.loadDecks(); break;
    case 13: parking.currentPosition(code, first); break;
    case 14: (void)parking.bothCurrent(first, second); break;
    default:
        (void)parking.firstFlaggedPosition(first);
        (void)parking.positionCount(step >> 4);
        (void)parking.isParkDeckFirst();
        break;
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const int32_t block = OSUtil::CreateBlock("ParkingFuzz", 0, "", true);
    if (size == 0 || size > 4096)
        return 0;
    const size_t entries = data[0] % 64;
    if (1 + entries * ENTRY_SIZE > size)
        return 0;
    BlockRunner(
        [&] {
            DiagBuffer diagBuffer("PARK", "%s", 0, 50, 0, 4);
            Parking parking;
            parking.newPath(data[0]);
            const uint8_t* entry = data + 1;
            for (size_t at = 0; at < entries; ++at, entry += ENTRY_SIZE)
                parking.addPathEntry(static_cast<int8_t>(entry[0]), static_cast<int16_t>(entry[1] << 8 | entry[2]),
                                     (entry[3] & 1) != 0, ((entry[3] >> 1) & 7) - 1);
            (void)parking.acceptPath(parking.pathCrc(), diagBuffer);
            parking.runStart();
            for (const uint8_t* step = entry; step < data + size; ++step)
                Step(parking, *step);
        },
        block);
    return 0;
}
