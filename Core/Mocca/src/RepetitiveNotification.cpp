/*
 * Decides when a repeated notification is due, by volume or by time. The owner passes current
 * readings to check(), which compares them with the marks of the last execution, and calls
 * resetMarks() when counting restarts.
 */
#include "RepetitiveNotification.h"

#include <cstdio>

RepetitiveNotification::RepetitiveNotification(int32_t pid, int32_t id, int32_t mode, double volSlice,
                                               double timeSlice, bool onlyDuringRun, bool removeAfterCheck,
                                               double startVol, double startTime)
    : pid(pid), id(id), mode(mode), volSlice(volSlice), timeSlice(timeSlice), onlyDuringRun(onlyDuringRun),
      removeAfterCheck(removeAfterCheck), startVol(startVol), startTime(startTime), lastExecVol(startVol),
      lastExecTime(startTime)
{
}

bool RepetitiveNotification::check(const Now& now)
{
    bool volumeDue = false;
    bool timeDue = false;
    if (onlyDuringRun)
    {
        if (!now.runActive)
            return false;
        // The start value matters after resetMarks() has set the mark to 0: with startVol 5 and a
        // slice of 2, nothing is due at 4 although the slice has passed.
        volumeDue = now.runVolume >= startVol && now.runVolume >= lastExecVol + volSlice;
        timeDue = now.runTime >= startTime && now.runTime >= lastExecTime + timeSlice;
    }
    else
    {
        volumeDue = now.volume >= lastExecVol + volSlice;
        timeDue = now.clockTime >= lastExecTime + timeSlice;
    }
    if (!((volumeDue && mode == MODE_VOLUME) || (timeDue && mode == MODE_TIME)))
        return false;
    // Marks move by one slice, not to the current reading, so no slice is lost. With a slice of 10
    // and a volume of 25, this check and the next are due, and the mark then stands at 20. Both
    // marks move, whichever mode applies.
    lastExecVol += volSlice;
    lastExecTime += timeSlice;
    return true;
}

void RepetitiveNotification::resetMarks(double timeMark, double clockTime)
{
    lastExecVol = 0;
    // An "always" notification counts clock time: its mark restarts now, not at a run-time value.
    lastExecTime = onlyDuringRun ? timeMark : clockTime;
}

std::string RepetitiveNotification::describe() const
{
    char text[320];
    std::snprintf(text, sizeof text,
                  "     Id: %d%s, VolSlice: %.3ful, TimeSlice: %.3fsec, startVol: %.3ful, startTime: %.3fsec, "
                  "lastExecVol: %.3ful, lastExecTime: %.3fsec",
                  static_cast<int>(id), onlyDuringRun ? ", onlyDuringRun " : ", always ", volSlice, timeSlice,
                  startVol, startTime, lastExecVol, lastExecTime);
    return text;
}
