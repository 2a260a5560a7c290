#pragma once

#include <cstdint>

// The sequencer lists of the fraction collection: preparation (-42), post-run (-43), end of run (-44),
// the rinse-needle program (-45 with its loop -145) and the peak-trigger inputs of the external
// connector (-52 with its loop -152, which turns each of the syncs 43000 to 43007 into the command of
// its input and waits again). Defined by the fraction-collection process in INIT phase 5.
class FractionCollectionSequencerLists
{
public:
    static constexpr const char* PEAK_DETECTION_MAIN = "-52";

    // Sends every list's lines to the parser.
    static void define(int32_t parserPid);
};
