#pragma once

#include <cstdint>
#include <optional>

#include "TagDriverProxy.h"

class EETagJobSig;

// The process "EETagDriverProxy": the EEPROM tag driver of the tags on slave boards. It turns each job
// into EEPROM tag messages (EETagMessage, chunks of at most 32 bytes) to the process that answers the
// tag's block and waits up to 5000 ms for each answer; a missing, failed or malformed answer ends the
// job with 618. Slave answers are outside input: a reply of the wrong length is traced and fails the
// job, and an answer that is not of the request's command or does not repeat its header is traced as
// a late one and dropped.
//
// Runs on its own thread; while a request is out it waits inside the job, other signals stay queued.
class EETagDriverProxy : public TagDriverProxy
{
public:
    EETagDriverProxy();
    ~EETagDriverProxy() override;

private:
    bool handleOwnSignal(SigBase* signal) override;
    void handleJob(EETagJobSig* job);
    int32_t runJob(const EETagJobSig& job);
    int32_t writeChunks(const EETagJobSig& job);
    int32_t readChunks(const EETagJobSig& job);
    int32_t actOrDeact(const EETagJobSig& job);
    // One request to the block's slave and its answer; none when the block is not registered or no
    // answer came in time.
    std::optional<Bytes> exchange(const EETagJobSig& job, const Bytes& request);

    EETagJobSig* current = nullptr;
};
