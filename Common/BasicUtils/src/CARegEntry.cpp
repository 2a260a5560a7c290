#include "CARegEntry.h"

#include "CADataFile.h"
#include "CARegistry.h"
#include "RegistryLockGuard.h"

namespace
{
const char* const kValueAttribute = "p";
}  // namespace

CARegEntry::CARegEntry(const CAVariant& defaultValue, const char* group, const char* key)
    : key(key), group(group), defaultValue(defaultValue)
{
    CARegistry::Instance().AddEntry(this);
}

void CARegEntry::OnMissingValue(CADataFile&) {}

CAVariant CARegEntry::Get() const
{
    return GetForCore(CARegistry::CallerCoreName());
}

CAVariant CARegEntry::GetForCore(const std::string& core) const
{
    RegistryLockGuard guard;
    auto found = values.find(core);
    return found == values.end() ? defaultValue : found->second;
}

void CARegEntry::SetForCore(const CAVariant& value, const std::string& core)
{
    RegistryLockGuard guard;
    values[core] = value;
}

bool CARegEntry::LoadFromFile(CADataFile& file, const std::string& core)
{
    std::string attributes;
    CAVariant value;
    const bool stored = file.isValid() && file.findElementFromStart(key, attributes) &&
                        file.getVariantAttribute(attributes, kValueAttribute, value, defaultValue);
    // The file is read without the lock; the value goes in under it, beside the entry's readers.
    SetForCore(stored ? value : defaultValue, core);
    if (!stored)
        OnMissingValue(file);
    return stored;
}

void CARegEntry::WriteToFile(CADataFile& file, const CAVariant& value) const
{
    if (!file.isValid())
        return;
    file.beginElement(key);
    file.putVariantAttribute(kValueAttribute, value);
    file.endElement(key);
}

std::string CARegEntry::Text() const
{
    RegistryLockGuard guard;
    std::string text;
    for (const auto& [core, value] : values)
    {
        std::string json;
        value.ToJSON(json);
        text += "   *Block <" + core + ">," + " Key <" + key + ">\n" + std::string(6, ' ') + json + "\n" +
                "   *End <" + core + ">";
    }
    return text;
}
