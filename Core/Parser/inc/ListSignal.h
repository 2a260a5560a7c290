#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ListJob.h"
#include "SigBase.h"

// One list request on its way from producer to producer: the ordered jobs (index 0 a sentinel, the
// real jobs after it) and the answer lines the producers append. Each producer reads the current job,
// appends its lines and sends the signal back to its requester, which moves it on to the next job and,
// when none is left, stamps it and hands the lines to the command units. Sent within one program only.
//
// Threads: owned by one process at a time (it moves with the signal); the context belongs to the
// context holder, which deletes it when the signal comes back to it for the last time.
class ListSignal : public SigBase
{
    TYPED_OBJECT(ListSignal)

public:
    // The text of line for an index past the end.
    static constexpr const char* INDEX_OUT_OF_RANGE = "Index out of range!";

    // Requester: the calling process.
    ListSignal();
    ~ListSignal() override;

    void addJob(int32_t producer, const std::string& keyword, const std::string& arguments);
    void addJob(int32_t producer, int32_t listingId, const std::string& arguments);

    // Appends an answer line. An empty text is kept only after a non-empty last line, so empty lines
    // separate the answers of successive jobs, never lead and never follow one another.
    void addLine(const std::string& text);
    uint32_t lineCount() const { return static_cast<uint32_t>(lines.size()); }
    std::string line(uint32_t index) const;

    // The real jobs (the sentinel not counted).
    uint32_t jobCount() const { return static_cast<uint32_t>(jobs.size() - 1); }
    // Moves on to the next job; its producer, or 0 when the last job is past.
    int32_t nextJob();
    // The current job (the sentinel before the first nextJob and after the last).
    int32_t getProducer() const { return currentJob().producer; }
    const std::string& getKeyword() const { return currentJob().keyword; }
    const std::string& getArguments() const { return currentJob().arguments; }
    int32_t getListingId() const { return currentJob().listingId; }

    void setCuId(int32_t value) { cuId = value; }
    int32_t getCuId() const { return cuId; }
    int32_t getRequester() const { return requester; }

    // Refused when a holder is set already or holder is 0.
    bool setContext(void* newContext, int32_t holder);
    void* getContext() const { return context; }
    // Clears the holder when pid is the holder.
    bool releaseContext(int32_t pid);

    // The calendar time of now, seconds and milliseconds.
    void stampTime();
    uint32_t getStampSeconds() const { return stampSeconds; }
    uint16_t getStampMillis() const { return stampMillis; }

    // Sends the signal to its requester.
    virtual void returnToRequester();

private:
    const ListJob& currentJob() const;

    std::vector<std::string> lines;
    std::vector<ListJob> jobs;
    uint32_t current = 0;
    int32_t cuId = 0;
    int32_t requester;
    void* context = nullptr;
    int32_t contextHolder = 0;
    uint32_t stampSeconds = 0;
    uint16_t stampMillis = 0;
};
