/*
 * Derives a payload's identity from its tag block and turns coded US texts into readable names.
 * The key joins PN and that name, so a change in the naming also changes the keys.
 */
#include "PayloadIdentity.h"

#include "ContainerTagDataBlock.h"

#include <cctype>

namespace
{
bool IsHexPair(const std::string& text, size_t at)
{
    return std::isxdigit(static_cast<unsigned char>(text[at])) != 0 &&
           std::isxdigit(static_cast<unsigned char>(text[at + 1])) != 0;
}
}  // namespace

PayloadIdentity PayloadIdentity::fromTag(const ContainerTagDataBlock& block)
{
    PayloadIdentity identity;
    identity.niceName = niceNameOf(block.getUS());
    // PN "123" with US "$A0406" gives the key "123 Tube Container 4 x 6"; an empty name adds no
    // trailing space.
    identity.key = block.getPN() + (identity.niceName.empty() ? "" : " " + identity.niceName);
    identity.serial = block.getSN();
    return identity;
}

std::string PayloadIdentity::niceNameOf(const std::string& US)
{
    // The size test comes first and keeps both hex pairs within the text. Anything that does not
    // fit the pattern is returned unchanged.
    if (US.size() < 6 || US[0] != '$' || !IsHexPair(US, 2) || !IsHexPair(US, 4))
        return US;
    const char type = US[1];
    const int a = std::stoi(US.substr(2, 2), nullptr, 16);
    const int b = std::stoi(US.substr(4, 2), nullptr, 16);
    std::string name;
    // The pairs are hexadecimal, so "$A080C" gives "8 x 12". For C and D a number outside 1..3 is
    // left out: "$D0200" gives "Wellplate Container 2 C".
    if (type == 'A' || type == 'B')
        name = "Tube Container " + std::to_string(a) + " x " + std::to_string(b) + (type == 'B' ? " C" : "");
    else if (type == 'C' || type == 'D')
        name = "Wellplate Container" + (a >= 1 && a <= 3 ? " " + std::to_string(a) : std::string()) +
               (type == 'D' ? " C" : "");
    else
        return US;
    if (US.size() > 6)
        name += " " + US.substr(6);
    return name;
}

std::string PayloadIdentity::toString() const
{
    return "PLK=(NK='" + key + "',US='" + niceName + "',SN='" + serial + "')";
}
