/*
 * Makes, unpacks and frees the entries of receive queues, each a single block with its payload
 * right behind the header. The make functions share allocate, and an element is used up once:
 * through TakeSignal when it is received, or through Discard or Free when it is not.
 */
#include "QueueElement.h"

#include <cstring>
#include <new>

#include "BlockPool.h"
#include "SigBase.h"
#include "SigPlain.h"
#include "SignalCodec.h"
#include "SignalType.h"

namespace
{
// The elements of sent signal objects, the one form without payload, come from a pool: a stream of
// sends makes and frees one element per signal, on two threads.
BlockPool& elementPool()
{
    // Never deleted, so elements freed during program exit, by static destructors too, still find
    // their pool.
    static BlockPool* pool = new BlockPool(sizeof(QueueElement));
    return *pool;
}

QueueElement* allocate(uint32_t payloadBytes, QueueElement::Form form, uint32_t classWord)
{
    void* block = elementPool().Allocate(sizeof(QueueElement) + payloadBytes);
    auto* element = new (block) QueueElement;
    element->sender = 0;
    element->destination = 0;
    element->length = payloadBytes;
    element->classWord = classWord;
    element->form = form;
    element->signal = nullptr;
    element->next = nullptr;
    return element;
}
}  // namespace

QueueElement* QueueElement::MakePointer(SigBase* signal)
{
    QueueElement* element = allocate(0, Form::Pointer, signal->getType().getClassId());
    element->signal = signal;
    return element;
}

QueueElement* QueueElement::MakeCopy(SigBase& signal)
{
    uint32_t size = SignalCodec::measureBody(signal);
    QueueElement* element = allocate(size, Form::Copy, signal.getType().getClassId());
    if (!SignalCodec::writeBody(signal, element->payload(), size))
    {
        Free(element);
        return nullptr;
    }
    return element;
}

QueueElement* QueueElement::MakePlain(uint32_t payloadSize, uint32_t classWord)
{
    // The signal number counts into length: a payloadSize of 10 gives a length of 14, with the
    // 4-byte number in front.
    QueueElement* element = allocate(static_cast<uint32_t>(sizeof(uint32_t)) + payloadSize, Form::Plain, classWord);
    std::memcpy(element->payload(), &classWord, sizeof classWord);
    return element;
}

QueueElement* QueueElement::FromPlainBuffer(uint8_t* buffer)
{
    return reinterpret_cast<QueueElement*>(buffer) - 1;
}

SigBase* QueueElement::TakeSignal(QueueElement* element)
{
    SigBase* signal = nullptr;
    switch (element->form)
    {
    case Form::Plain:
        // Returns past the Free below, as the SigPlain goes on using the buffer inside this block.
        return new SigPlain(element->payload());
    case Form::Copy:
        signal = SignalCodec::readBody(element->classWord, element->payload(), element->length,
                                       SignalCodec::Origin::Program);
        break;
    case Form::Pointer:
        signal = element->signal;
        break;
    }
    Free(element);
    return signal;
}

void QueueElement::Discard(QueueElement* element, int32_t ownerPid)
{
    // Only the pointer form has an object outside the block; for the others freeing the block is
    // enough.
    if (element->form == Form::Pointer && element->signal != nullptr)
    {
        element->signal->setOwner(ownerPid, 0);
        element->signal->free();
    }
    Free(element);
}

void QueueElement::Free(QueueElement* element)
{
    // Worked out before the destructor ends the element; it equals the size allocate asked for as
    // long as length is unchanged.
    const size_t bytes = sizeof(QueueElement) + element->length;
    element->~QueueElement();
    elementPool().Free(element, bytes);
}
