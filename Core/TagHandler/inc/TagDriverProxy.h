#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "AppProcess.h"
#include "TagSlaveMap.h"

class CanSlaveAppDataSig;
class TraceScope;

// What the RF and the EEPROM tag driver proxy share: the slave boards of their blocks, the signals of
// the slave side and the exchange of one request with a block's slave. The process's own signals (its
// registration and its job) are the derived proxy's. Slave answers are outside input: one of another
// command, or one that does not answer the request, is traced as a late one and dropped, and so is an
// answer that arrives outside an exchange.
//
// Runs on the proxy's thread; while a request is out it waits inside the exchange, other signals stay
// queued.
class TagDriverProxy : public AppProcess
{
public:
    static constexpr uint8_t PRIORITY = 25;
    static constexpr uint32_t STACK_SIZE = 8000;
    static constexpr int32_t REPLY_TIMEOUT_MS = 5000;

    void sigHandler(SigBase* signal) final;

protected:
    using Bytes = std::vector<uint8_t>;
    // Whether a reply of the request's command answers the request.
    using AnswerCheck = bool (*)(const Bytes& reply, const Bytes& request);
    // How a late answer's command byte is written: as a character or as a number.
    enum class CommandText
    {
        CHARACTER,
        NUMBER
    };
    // How an exchange is traced: the job's name and the tag's text, and the levels of the lines before
    // the request goes out (NO_LINE for none) and after its answer came.
    struct ExchangeTrace
    {
        const char* jobName;
        std::string tagText;
        int32_t sendingLevel;
        int32_t receivedLevel;
    };
    static constexpr int32_t NO_LINE = -1;

    // Lines "<prefix>, ..." under the scope; messages of the group to the slaves.
    TagDriverProxy(const char* processName, uint8_t group, TraceScope& scope, const char* prefix,
                   CommandText lateCommand);

    // The proxy's registration and job signals; false for every other signal.
    virtual bool handleOwnSignal(SigBase* signal) = 0;

    TagSlaveMap& slaveMap() { return slaves; }
    // The request to the slave of block, with the command, and its answer; none when the block is not
    // registered or no answer came within REPLY_TIMEOUT_MS.
    std::optional<Bytes> exchange(int32_t block, uint8_t command, const Bytes& request, AnswerCheck answers,
                                  const ExchangeTrace& trace);

private:
    void traceLateReply(const CanSlaveAppDataSig& reply) const;

    uint8_t group;
    TraceScope& scope;
    const char* prefix;
    CommandText lateCommand;
    TagSlaveMap slaves;
};
