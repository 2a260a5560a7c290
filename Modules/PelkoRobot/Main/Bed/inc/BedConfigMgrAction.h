#pragma once

#include "HandOverObject.h"
#include "OpSeqActionGeneric.h"

#include <cstdint>
#include <string>
#include <vector>

class ListSignal;
class TotabSignal;

// The base of the bed configuration manager's actions: what the manager is to do (the job), a number
// from one counter of the whole program, the request and reply details for the manager's job trace, and
// an object the manager may attach for the client to take over. Made by a client on any thread, then used
// by one process at a time: the client, the manager while it runs it, the client again.
class BedConfigMgrAction : public OpSeqActionGeneric
{
    TYPED_OBJECT(BedConfigMgrAction)

public:
    enum Job : int32_t
    {
        JOB_CMD_SET_PLATE = 0,
        JOB_CMD_QUERY_PLATE = 1,
        JOB_CMD_QUERY_PLATE_ACT = 2,
        JOB_CMD_QUERY_BEDLOC = 3,
        JOB_CMD_QUERY_BEDLOCUNIT = 4,
        JOB_CMD_LIST_BEDLOCS = 5,
        // The JSON list; its job has no name of its own ("???").
        JOB_CMD_LIST_BEDLOCS_JSON = 6,
        JOB_CMD_LIST_BEDLOCUNITS = 7,
        JOB_CMD_LIST_BEDLOCCALIBSTATE = 8,
        JOB_CMD_SET_WASHPORT = 9,
        JOB_CMD_QUERY_WASHPORT = 10,
        JOB_CMD_SET_VIRTPOSRACK = 11,
        JOB_CMD_QUERY_VIRTPOSRACK = 12,
        JOB_QUERY_VESSELSTATE = 13,
        JOB_QUERY_VESSELSTATE_WITHLOCK = 14,
        JOB_UPDATE_VESSELSTATE = 15,
        JOB_UNLOCK_VESSELSTATE_WITHLOCK = 16,
        JOB_LOCKPHYSDRAWER = 17,
        JOB_CONFIG_PHYSDRAWER = 18,
        JOB_CONFIG_PHYSPAYLOAD = 19,
        JOB_CONFIG_FC_EMISSION = 20,
        JOB_CALIB_JOBS_EMISSION = 21,
        JOB_CALIB_JOB_REPLY_PROCESSING = 22,
    };

    // The manager's own results.
    static constexpr int32_t FIRST_RESULT = 99000;
    static constexpr int32_t LAST_RESULT = 99029;
    // The reply code of a result outside the table.
    static constexpr int32_t REPLY_OTHER = 29901;

    ~BedConfigMgrAction() override;

    // "???" outside the table (6 included).
    static const char* jobName(int32_t job);
    // "RA_DONE" for 0, the manager's results their names, any other code "RE <code>" (the action
    // base's failures included).
    static std::string resultText(int32_t code);
    // The instrument error number the manager's command handler answers for a result.
    static int32_t replyCode(int32_t code);

    // The text of the action's reply; valid until the next call on this action.
    const char* getResultText() override;
    // Goes to the process of the bed configuration manager.
    void execute() override;
    int32_t getActionCode() override { return job; }
    // "<type>: <parameter text>".
    std::string describe() override;
    // "<job name>, JobID=<id>," then every detail line, each led by a line break and a blank.
    std::string printParams(const std::string& indent) override;
    std::string detailLinesText() const;
    // Called by the manager once the job has finished, before it logs the job.
    virtual void appendReplyDetails() {}

    // The instrument command the job answers when it finishes; the action holds it until then. One still
    // held when the action goes, a job dropped before it ran, is answered with RE_ABORTED.
    void holdCommand(TotabSignal* command) { heldCommand = command; }
    // The held command, still the action's; null when none.
    TotabSignal* getHeldCommand() const { return heldCommand; }
    // The list request a list job fills; held like the command, and one still held when the action goes
    // is returned without lines.
    void holdList(ListSignal* list) { heldList = list; }
    ListSignal* getHeldList() const { return heldList; }
    // Answers what the action still holds: the command with the reply code of the result, the list as it
    // stands. Nothing is held afterwards.
    void answerHeld(int32_t result);
    // The result kept: the first error wins.
    void keepResult(int32_t code);
    int32_t keptResult() const { return result; }

    int32_t getJob() const { return job; }
    int32_t getActionId() const { return actionId; }
    const std::vector<std::string>& getDetailLines() const { return detailLines; }
    // The manager hands an object over; one still attached goes with the action.
    void attachResultObject(TypedObject* object) { resultObject.attach(object); }
    // The attached object, now the caller's; null is left behind.
    TypedObject* takeResultObject() { return resultObject.take(); }

    // Every constructor appends its request line, the manager the updates a job sent; nothing is
    // appended for an empty line.
    void appendDetailLine(const std::string& line);

protected:
    explicit BedConfigMgrAction(int32_t job);

private:
    int32_t job;
    int32_t actionId;
    std::vector<std::string> detailLines;
    int32_t result = 0;
    TotabSignal* heldCommand = nullptr;
    ListSignal* heldList = nullptr;
    HandOverObject resultObject;
    std::string resultTextHeld;
};
