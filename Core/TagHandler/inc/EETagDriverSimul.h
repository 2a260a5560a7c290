#pragma once

#include <cstdint>

#include "EETagDriverBase.h"

class CanSlaveAppDataSig;

// The simulated EEPROM tag driver of a bus ("EESpiTagDriver", "EEOneWireTagDriver"): each tag is a
// file of the RAM drive (EETagFile). It also plays the slave board of the proxied tags: it answers the
// EEPROM tag messages (EETagMessage) that reach it on the same files. A message is outside input: one
// that is short, names a type above 6, a chunk above 32 bytes, a block without information or a name
// that is not plain letters, digits, "_" or "-" is answered with failure and touches no file.
//
// Runs on its own thread.
class EETagDriverSimul : public EETagDriverBase
{
public:
    explicit EETagDriverSimul(const char* name);
    ~EETagDriverSimul() override;

    void sigHandler(SigBase* signal) override;

protected:
    void doAct() override;
    void doDeact() override;
    void doRead() override;
    void doWrite() override;

private:
    void serveSlaveMessage(CanSlaveAppDataSig* request);
};
