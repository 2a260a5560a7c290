#pragma once

#include <cstdint>

class SigBase;

// Posting signals between processes (the operations of OSUtil, OSUtil.h); receiving them and the
// synchronous sends are in OSUtilReceive.h.
namespace OSUtil
{
// Class word of a plain element (SigPlain); plain signal numbers lie at or above it.
inline constexpr uint32_t PLAIN_CLASS_WORD = 30000;

// Posts the signal to destination; the caller gives it up (undeliverable signals are freed).
void Send(SigBase* signal, int32_t destination);
// Posts the signal like Send but wakes no receiver that waits for it: the receiver takes it, in its
// order, once something else wakes it. For a signal that changes nothing until one after it comes.
void SendQuietly(SigBase* signal, int32_t destination);
// Sends on behalf of pid.
void SendAs(SigBase* signal, int32_t destination, int32_t pid);
// Swaps consumer and reply consumer and sends the signal to its sender.
void Reply(SigBase* signal);
// Wraps the signal in a SigFast and sends that, so that it overtakes ordinary signals.
void SendFast(SigBase* signal, int32_t destination);
// Posts a plain buffer (made by NewPlainElement) to destination; the queue takes it over.
void SendPlain(uint8_t* buffer, int32_t destination);
// A new plain buffer of payloadSize bytes after its 4-byte signal number classWord; its sender is
// the caller. The buffer holds the signal number (4 bytes) followed by the payload.
uint8_t* NewPlainElement(uint32_t payloadSize, uint32_t classWord);
// Frees a plain buffer that was not posted.
void FreePlainElement(uint8_t* buffer);
}  // namespace OSUtil
