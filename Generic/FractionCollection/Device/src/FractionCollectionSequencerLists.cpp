/*
 * Builds the sequencer command lists of the fraction collection and sends them one after another
 * to the parser process. A list is filled in order and then executed, and the rinse and
 * peak-detection lists come in pairs, where a main list calls its sub list by number. The sync
 * numbers tie a pair together, since the main or sub list clears the same ones that the loop later
 * tests.
 */
#include "FractionCollectionSequencerLists.h"

#include "CosyListWriter.h"

#include <string>

namespace
{
constexpr int32_t RINSE_LOOP_SYNC = 80145;
// Two syncs per input, counted up from here: input 1 has 43000 and 43001, input 3 has 43004 and
// 43005, and input 4 ends the range at 43007.
constexpr int32_t FIRST_PEAK_SYNC = 43000;
constexpr int32_t PEAK_INPUTS = 4;

void addInstruction(CosyListWriter& list, const std::string& instruction)
{
    // The instruction is quoted but not escaped, so it must not contain a single quote itself.
    list.add("cosy:iseq '" + instruction + "'");
}

void addElement(CosyListWriter& list, const char* element, int32_t value)
{
    list.add(element);
    list.addInt(value);
}
}  // namespace

void FractionCollectionSequencerLists::define(int32_t parserPid)
{
    CosyListWriter prepare(-42, "G_FRACCOL_PREPARE");
    for (const char* instruction : {"FRACCOL:PREP:START", "FRACCOL:PREP:FIRSTPOSITION", "FRACCOL:PREP:DONE"})
        addInstruction(prepare, instruction);
    prepare.execute(parserPid);

    // This list is sent without any instruction, so its number is defined although it does
    // nothing.
    CosyListWriter(-43, "G_FRACCOL_POST_RUN").execute(parserPid);

    CosyListWriter endOfRun(-44, "G_FRACCOL_END_OF_RUN");
    addInstruction(endOfRun, "FRACCOL:END_RUN:DONE");
    endOfRun.execute(parserPid);

    CosyListWriter rinse(-45, "G_FRACCOL_RINSE_NEEDLE_MAIN");
    addInstruction(rinse, "FRACCOL:RINSE:BEGIN");
    // Must equal the number given to the rinse sub list below.
    addElement(rinse, "cosy:call", -145);
    addInstruction(rinse, "FRACCOL:RINSE:END");
    rinse.execute(parserPid);

    CosyListWriter rinseLoop(-145, "G_FRACCOL_RINSE_NEEDLE_SUB");
    addElement(rinseLoop, "cosy:clr", RINSE_LOOP_SYNC);
    for (const char* instruction : {"FRACCOL:RINSE:SWITCHVALVE 1", "FRACCOL:RINSE:WAIT 1", "FRACCOL:RINSE:SWITCHVALVE 0",
                                    "FRACCOL:RINSE:WAIT 0", "FRACCOL:RINSE:INCLOOPCOUNTER 1"})
        addInstruction(rinseLoop, instruction);
    addElement(rinseLoop, "cosy:dcpo", RINSE_LOOP_SYNC);
    rinseLoop.execute(parserPid);

    CosyListWriter peaks(-52, "G_FRACCOL_QTN_PEAK_DETECTION_MAIN");
    // All eight syncs are cleared before the call, so that the loop does not start on a leftover
    // one.
    for (int32_t sync = FIRST_PEAK_SYNC; sync < FIRST_PEAK_SYNC + 2 * PEAK_INPUTS; ++sync)
        addElement(peaks, "cosy:clr", sync);
    addElement(peaks, "cosy:call", -152);
    peaks.execute(parserPid);

    CosyListWriter peakLoop(-152, "G_FRACCOL_QTN_PEAK_DETECTION_SUB");
    peakLoop.add("cosy:sync");
    for (int32_t sync = FIRST_PEAK_SYNC; sync < FIRST_PEAK_SYNC + 2 * PEAK_INPUTS; ++sync)
    {
        peakLoop.addInt(sync);
        peakLoop.add(",");
    }
    // The 0 closes the comma-separated sync list, which is why a comma can follow every number
    // before it.
    peakLoop.addInt(0);
    for (int32_t input = 1; input <= PEAK_INPUTS; ++input)
    {
        const int32_t begin = FIRST_PEAK_SYNC + 2 * (input - 1);
        const std::string trigger = "FRACCOL:QTN:PEAKTRIGGER " + std::to_string(input);
        // The first sync of an input reports value 0 and the second value 1. The second is tested
        // in the else branch, hence the two closing "fi". The sync that was handled is cleared so
        // that it does not report again.
        addElement(peakLoop, "cosy:if", begin);
        addInstruction(peakLoop, trigger + ",0");
        addElement(peakLoop, "cosy:clr", begin);
        peakLoop.add("cosy:else");
        addElement(peakLoop, "cosy:if", begin + 1);
        addInstruction(peakLoop, trigger + ",1");
        addElement(peakLoop, "cosy:clr", begin + 1);
        peakLoop.add("cosy:fi");
        peakLoop.add("cosy:fi");
    }
    peakLoop.add("cosy:dcpo");
    peakLoop.execute(parserPid);
}
