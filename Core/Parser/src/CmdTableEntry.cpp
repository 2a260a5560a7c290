#include "CmdTableEntry.h"

std::string CmdTableEntry::kindString(const std::string& combination)
{
    std::string kinds;
    for (char position : combination)
    {
        switch (position)
        {
        case 'I':
        case 'i':
        case 'F':
        case 'f':
            kinds += 'i';
            break;
        case 'S':
        case 's':
        case 'P':
        case 'p':
            kinds += 's';
            break;
        default:
            break;
        }
    }
    return kinds;
}

bool CmdTableEntry::sharesKindWith(const CmdTableEntry& other) const
{
    for (const std::string& mine : combinations)
    {
        const std::string kinds = kindString(mine);
        for (const std::string& theirs : other.combinations)
            if (kinds == kindString(theirs))
                return true;
    }
    return false;
}
