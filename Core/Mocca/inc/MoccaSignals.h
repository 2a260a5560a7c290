#pragma once

#include <cstdint>

#include "SigBase.h"

// The signals with which the analysis handshake drives the block's run timer: stamp creation, adoption
// and clearing, remote start, starting and stopping analysis or post-run, and the abort. Each is used
// by one thread at a time: its maker, then the run timer, which deletes it or returns it.

// Asks for a new analysis stamp; the answer carries it and the calendar seconds.
class CreateAnalysisStampSignal : public SigBase
{
    TYPED_OBJECT(CreateAnalysisStampSignal)

public:
    CreateAnalysisStampSignal();
    ~CreateAnalysisStampSignal() override;

    uint16_t getStamp() const { return stamp; }
    uint32_t getTime() const { return time; }
    void setAnswer(uint16_t newStamp, uint32_t seconds);

private:
    uint16_t stamp = 0;
    uint32_t time = 0;
};

// Makes the carried stamp the current one; a conflict is reported unless quiet.
class SetAnalysisStampSignal : public SigBase
{
    TYPED_OBJECT(SetAnalysisStampSignal)

public:
    SetAnalysisStampSignal();
    SetAnalysisStampSignal(uint16_t stamp, uint32_t time, bool quiet);
    ~SetAnalysisStampSignal() override;

    uint16_t getStamp() const { return stamp; }
    uint32_t getTime() const { return time; }
    bool isQuiet() const { return quiet != 0; }

private:
    uint16_t stamp = 0;
    uint32_t time = 0;
    uint8_t quiet = 0;
};

// Ends the current stamp; the reason is for the analysis history only.
class ClearAnalysisStampSignal : public SigBase
{
    TYPED_OBJECT(ClearAnalysisStampSignal)

public:
    explicit ClearAnalysisStampSignal(uint16_t reason = 0);
    ~ClearAnalysisStampSignal() override;

    uint16_t getReason() const { return reason; }

private:
    uint16_t reason;
};

class RemoteStartSignal : public SigBase
{
    TYPED_OBJECT(RemoteStartSignal)

public:
    RemoteStartSignal();
    ~RemoteStartSignal() override;
};

// Starts (start set) or stops the analysis (kind 1) or the post-run (kind 3).
class ClockASPSignal : public SigBase
{
    TYPED_OBJECT(ClockASPSignal)

public:
    static constexpr int32_t KIND_ANALYSIS = 1;
    static constexpr int32_t KIND_POST_RUN = 3;

    ClockASPSignal();
    ClockASPSignal(bool start, int32_t kind);
    ~ClockASPSignal() override;

    bool isStart() const { return start != 0; }
    int32_t getKind() const { return kind; }

private:
    uint8_t start = 0;
    int32_t kind = 0;
};

// An abort begins (set) or ends (clear).
class MoccaAbortSignal : public SigBase
{
    TYPED_OBJECT(MoccaAbortSignal)

public:
    explicit MoccaAbortSignal(bool aborting = false);
    ~MoccaAbortSignal() override;

    bool isAborting() const { return aborting != 0; }

private:
    uint8_t aborting;
};
