#pragma once

#include <cstdint>
#include <string>

#include "SigBase.h"

class TotabSignal;

// A parsed command and its compressed form on their way to the Parser of the block and back. The
// signal owns its parsed command, which goes to every new owner with it; the parent request is only
// referenced. Exchanged within one program only: its serialised form is the signal header alone.
class CompressBaseSignal : public SigBase
{
    TYPED_OBJECT(CompressBaseSignal)

public:
    explicit CompressBaseSignal(const std::string& bytes);
    explicit CompressBaseSignal(TotabSignal* totab);
    ~CompressBaseSignal() override;

    void setOwner(int32_t newOwner, int32_t queuePid) override;

    TotabSignal* getTotab() const { return totab; }
    // Stores the pointer; a command held before is not deleted.
    void setTotab(TotabSignal* signal) { totab = signal; }
    // The command, detached (the caller owns it).
    TotabSignal* takeTotab();
    const std::string& getBytes() const { return bytes; }
    void setBytes(const std::string& data) { bytes = data; }

    // Refused when a parent is attached or holderPid is 0.
    bool setParentSignal(SigBase* parent, int32_t holderPid);
    // Clears the holder when pid is the holder.
    bool releaseParentSignal(int32_t pid);
    SigBase* getParentSignal() const { return parentSignal; }

private:
    TotabSignal* totab = nullptr;
    std::string bytes;
    SigBase* parentSignal = nullptr;
    int32_t parentHolder = 0;
};
