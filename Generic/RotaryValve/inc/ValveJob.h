#pragma once

#include <cstdint>

class CanSlaveAppDataSig;
class SyncSignal;

// One request of a valve's job queue: the drive message to send, the completion of the command that
// asked for it, and the target it leads to. The queue owns message and sync until the message is sent;
// completing or dropping the job completes the sync.
struct ValveJob
{
    // Null once sent: the message then belongs to the drive's proxy.
    CanSlaveAppDataSig* message = nullptr;
    // The drive command: the message goes once the job is started, and the command stays known.
    uint8_t command = 0;
    SyncSignal* sync = nullptr;
    // Target position of a switch; 0 for an init and for raw encoder moves.
    uint8_t position = 0;
    // The path that led to the position; 0 for none.
    uint8_t path = 0;
    // The enqueuer's mark, read back when the job completes.
    uint8_t flag = 0;
};
