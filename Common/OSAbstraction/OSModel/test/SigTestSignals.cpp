/*
 * Implements the signal classes and helpers shared by the signal tests. The order of the serialize
 * calls in SerializeData() is the stream format, which the byte arrays in the codec tests repeat
 * by hand, so the two must change together.
 */
#include "SigTestSignals.h"

#include "SignalType.h"

// The factory lets SignalCodec make an object from a class id. SigTestNoFactory passes nullptr, so
// a stream with its id is refused although the class is registered.
TYPED_OBJECT_DEFINE(SigTestPayload, SigBase, SignalType::KIND_SIGNAL, SigTestPayload::CLASS_ID, "SigTestPayload",
                    &newTypedObject<SigTestPayload>)
TYPED_OBJECT_DEFINE(SigTestHolder, SigBase, SignalType::KIND_SIGNAL, SigTestHolder::CLASS_ID, "SigTestHolder",
                    &newTypedObject<SigTestHolder>)
TYPED_OBJECT_DEFINE(SigTestNoFactory, SigBase, SignalType::KIND_SIGNAL, SigTestNoFactory::CLASS_ID,
                    "SigTestNoFactory", nullptr)

void SigTestPayload::SerializeData(int32_t mode, uint8_t*& cursor, uint32_t& remaining)
{
    // The header comes first; the fields follow it in the stream.
    SigBase::SerializeData(mode, cursor, remaining);
    serializeU16(word, mode, cursor, remaining);
    serializeI32(number, mode, cursor, remaining);
    // Reading appends to the text already there: "was " becomes "was hi".
    serializeString(text, mode, cursor, remaining);
    serializeBool(flag, mode, cursor, remaining);
}

SigTestHolder::~SigTestHolder()
{
    // The holder owns inner, so freeing a holder that was read from a stream also frees the signal
    // inside.
    if (inner != nullptr) {
        inner->free();
    }
}

void SigTestHolder::SerializeData(int32_t mode, uint8_t*& cursor, uint32_t& remaining)
{
    SigBase::SerializeData(mode, cursor, remaining);
    serializeSignal(inner, mode, cursor, remaining);
    serializeU32(trailer, mode, cursor, remaining);
}

void fillTestPayload(SigTestPayload& payload, SigConsumer* replyConsumer, SigConsumer* consumer)
{
    payload.setSender(0x01020304);
    payload.setAddressee(5);
    payload.setReplyConsumer(replyConsumer);
    payload.setConsumer(consumer);
    payload.setFlags(SigBase::FLAG_SYNCHRONOUS);
    payload.setSyncWaiter(6);
    payload.word = 0x1234;
    payload.number = -2;
    payload.text = "hi";
    payload.flag = true;
}

void appendWord(std::vector<uint8_t>& bytes, uint32_t word)
{
    // The shifts are 24, 16, 8 and 0, so 0xCAFEBABE gives CA FE BA BE. shift must be signed, as
    // the loop ends when it reaches -8.
    for (int shift = 24; shift >= 0; shift -= 8) {
        bytes.push_back(static_cast<uint8_t>(word >> shift));
    }
}
