#pragma once

#include <cstdint>
#include <utility>

// A remote signal that carries the fields of Fields after the part of its Base: an event's plain signal
// (Base RemoteSig, which travels whole) and its wrapper twin (Base RemoteWrapperSig, whose own part is
// empty) share the fields and the way they are written (Fields::serializeFields). Only the process that
// holds the signal touches it.
template <class Base, class Fields>
class RemoteFieldsSig : public Base, public Fields
{
public:
    // The base's part, then the fields.
    void SerializeData(int32_t mode, uint8_t*& cursor, uint32_t& remaining) override
    {
        Base::SerializeData(mode, cursor, remaining);
        Fields::serializeFields(mode, cursor, remaining);
    }

protected:
    // The fields, and the base made of baseArguments.
    template <class... BaseArguments>
    explicit RemoteFieldsSig(Fields fields, BaseArguments... baseArguments)
        : Base(baseArguments...), Fields(std::move(fields))
    {
    }
};
