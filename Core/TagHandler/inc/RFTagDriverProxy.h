#pragma once

#include <cstdint>
#include <optional>

#include "TagDriverProxy.h"

class RFTagJobSig;

// The process "RFTagDriverProxy": the RF tag driver of the tags on slave boards. It turns each job into
// one RF tag message (RFTagMessage) to the process that answers the tag's block and waits up to 5000 ms
// for the answer; no slave or no answer ends the job with 618. Slave answers are outside input: a reply
// of the wrong length is traced and fails the job with 618, a READ copies no more than it asked for and
// the reply holds, and an answer of another command or another tag is traced as a late one and dropped.
//
// Runs on its own thread; while a message is out it waits inside the job, other signals stay queued.
class RFTagDriverProxy : public TagDriverProxy
{
public:
    static constexpr int32_t MAX_INIT_DATA = 80;

    RFTagDriverProxy();
    ~RFTagDriverProxy() override;

private:
    bool handleOwnSignal(SigBase* signal) override;
    void handleJob(RFTagJobSig* job);
    int32_t runJob(RFTagJobSig& job);
    int32_t poll(RFTagJobSig& job);
    int32_t read(RFTagJobSig& job);
    // ACT, DEACT, CONFIG and WRITE: a message whose reply is 27 bytes long.
    int32_t plain(RFTagJobSig& job);
    // The job's message to the block's slave and its answer; none when the block is not registered or
    // no answer came in time.
    std::optional<Bytes> exchange(const RFTagJobSig& job, const Bytes& request);

    RFTagJobSig* current = nullptr;
};
