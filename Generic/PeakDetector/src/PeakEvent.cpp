/*
 * Turns an event number into its name for traces and diagnostic entries; a number outside PE_NO to
 * PE_CANCEL gives "?".
 */
#include "PeakEvent.h"

const char* peakEventName(int32_t event)
{
    static const char* const names[] = {"PE_NO",     "PE_FORCE_BL", "PE_IP_UP1", "PE_IP_UP2",
                                        "PE_IP_DN1", "PE_IP_DN2",   "PE_BOP",    "PE_EOP",
                                        "PE_APEX",   "PE_TOP",      "PE_VALLEY", "PE_CANCEL"};
    return event >= PE_NO && event <= PE_CANCEL ? names[event] : "?";
}
