#pragma once

#include <cstdint>

class SigBase;

// One entry of a receive queue: a heap block with the delivery header and the payload. Three forms:
// the signal object itself (what Send posts), a serialised copy (hunt signals and kill requests, which
// may wait long without referring to any object), and a plain buffer (a signal number from 30000 up and
// its payload, the buffer of a SigPlain).
struct QueueElement
{
    enum class Form : uint8_t { Pointer, Copy, Plain };

    int32_t sender;
    int32_t destination;
    uint32_t length;     // bytes of the copied or plain payload
    uint32_t classWord;  // class id of the signal, or the plain signal number
    Form form;
    SigBase* signal;     // the pointer form's signal
    QueueElement* next;  // the element that came before it, while it waits in a queue's incoming list

    // The copied bytes or the plain buffer follow the header.
    uint8_t* payload() { return reinterpret_cast<uint8_t*>(this + 1); }

    // A pointer-form element of the signal.
    static QueueElement* MakePointer(SigBase* signal);
    // A copy-form element of the signal (the object stays with the caller); null when the signal cannot
    // be written.
    static QueueElement* MakeCopy(SigBase& signal);
    // A plain element of payloadSize bytes after the 4-byte signal number.
    static QueueElement* MakePlain(uint32_t payloadSize, uint32_t classWord);
    // The plain element whose buffer this is.
    static QueueElement* FromPlainBuffer(uint8_t* buffer);

    // The signal of the element: the pointer form's object, a new object read from the copy (null when
    // its class cannot be made), or a new SigPlain that adopts the plain buffer. The element is used up:
    // a pointer or copy element is freed, a plain one belongs to the SigPlain.
    static SigBase* TakeSignal(QueueElement* element);
    // Frees an element that cannot be delivered, together with its signal (whose owner becomes
    // ownerPid first).
    static void Discard(QueueElement* element, int32_t ownerPid);
    // Frees the element's block only.
    static void Free(QueueElement* element);
};
