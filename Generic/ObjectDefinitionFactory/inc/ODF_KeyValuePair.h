#pragma once

class CAVariant;
class ODF_JsonKey;

// Writes one member (the key's stored text, a value) into a variant object. An existing member of that
// name is kept. A plain helper for the writing thread.
class ODF_KeyValuePair
{
public:
    ODF_KeyValuePair(const ODF_JsonKey& key, const CAVariant& value) : mKey(key), mValue(value) {}

    // An empty target becomes an object first.
    CAVariant& AddTo(CAVariant& object) const;

private:
    const ODF_JsonKey& mKey;
    const CAVariant& mValue;
};
