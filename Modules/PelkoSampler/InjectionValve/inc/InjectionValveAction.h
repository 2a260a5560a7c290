#pragma once

#include "OpSeqActionGeneric.h"
#include "PodPositionGroup.h"

#include <cstdint>
#include <string>

class TotabSignal;

// A job of the injection valve: a switching, a setting or a query, with its parameters and, for a query
// command, the command that is answered when the job ends. Used like every action by the thread that
// holds it; the pending command is the action's until it is answered or the action is deleted.
class InjectionValveAction : public OpSeqActionGeneric
{
    TYPED_OBJECT(InjectionValveAction)

public:
    enum Job : int32_t
    {
        INIT = 0,
        MOVE_TO_LOGPOS = 1,
        MOVE_TO_LOGPOS_FORCED = 2,
        QUERY_POS = 3,
        MOVE_TO_POSIDX = 4,
        QUERY_POSIDX = 5,
        DEPRESS_WAIT = 6,
        SET_POSGROUP = 7,
        QUERY_POSGROUP = 8,
        SET_CHANGE_MODE = 9,
        QUERY_CHANGE_MODE = 10,
        SET_PODTYPE = 11,
        QUERY_PODTYPE = 12,
        MOVE_TO_ANGLE = 13,
        QUERY_ANGLE = 14,
    };

    InjectionValveAction();
    InjectionValveAction(int32_t job, const std::string& nameKey);
    InjectionValveAction(int32_t job, double parF);
    InjectionValveAction(int32_t job, int32_t parI);
    InjectionValveAction(int32_t job, int32_t logPos, int32_t positionGroup);
    ~InjectionValveAction() override;

    // The job's name, "unknown" for a number outside the table.
    static const char* jobName(int32_t job);

    // Goes to the process that hosts the valve.
    void execute() override;
    int32_t getActionCode() override { return job; }
    // "RA_DONE" for 0, "RE_TIMEOUT" for 5, "OhhOhh" for any other result.
    const char* getResultText() override;
    // The job's name, then the parameters.
    std::string describe() override;
    // "Job=" name ", logPos=" ", positionGroup=" ", parI=" ", parF=" ", nameKey=".
    std::string printParams(const std::string& indent) override;

    // The query command to answer at the end; the action takes it.
    void keepQuery(TotabSignal* command) { query = command; }
    // The pending query command, detached; none when there is none.
    TotabSignal* takeQuery();

    int32_t job = -1;
    int32_t logPos = -1;
    int32_t positionGroup = 0;
    int32_t parI = 0;
    double parF = 0.0;
    std::string nameKey;
    // The move's text in the move record; made by the move when empty.
    std::string description;
    // A logical move: the group its first step chose, and whether it moves as a forced one.
    PodPositionGroup targetGroup;
    bool forced = false;

private:
    TotabSignal* query = nullptr;
};
