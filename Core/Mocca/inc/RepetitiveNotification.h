#pragma once

#include <cstdint>
#include <string>

// One registered notification of an owner: every volSlice microlitres (mode 0) or every timeSlice
// seconds (mode 1), either counting run time and run volume only during a run or counting always. A
// value of the repetitive-notification process, used on its thread (and by its dump under its lock).
class RepetitiveNotification
{
public:
    static constexpr int32_t MODE_VOLUME = 0;
    static constexpr int32_t MODE_TIME = 1;

    // What one check sees: the clock time, the run state and time, and the volumes.
    struct Now
    {
        double clockTime;
        bool runActive;
        double runTime;
        double runVolume;
        double volume;
    };

    RepetitiveNotification(int32_t pid, int32_t id, int32_t mode, double volSlice, double timeSlice,
                           bool onlyDuringRun, bool removeAfterCheck, double startVol, double startTime);

    // Whether a slice is due now; a due one advances both marks by one slice.
    bool check(const Now& now);
    // Both marks to the start of a count (an "always" one starts its time at clockTime).
    void resetMarks(double timeMark, double clockTime);

    // The dump line (without its line end).
    std::string describe() const;

    int32_t getPid() const { return pid; }
    int32_t getId() const { return id; }
    int32_t getMode() const { return mode; }
    double getVolSlice() const { return volSlice; }
    double getTimeSlice() const { return timeSlice; }
    bool getOnlyDuringRun() const { return onlyDuringRun; }
    bool getRemoveAfterCheck() const { return removeAfterCheck; }
    double getStartVol() const { return startVol; }
    double getStartTime() const { return startTime; }
    double getLastExecVol() const { return lastExecVol; }
    double getLastExecTime() const { return lastExecTime; }

private:
    int32_t pid;
    int32_t id;
    int32_t mode;
    double volSlice;
    double timeSlice;
    bool onlyDuringRun;
    bool removeAfterCheck;
    double startVol;
    double startTime;
    double lastExecVol;
    double lastExecTime;
};
