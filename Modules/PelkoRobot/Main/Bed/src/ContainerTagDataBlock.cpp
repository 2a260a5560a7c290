/*
 * Holds the tag data of one payload position, with a set flag for each field and a stamp that is
 * renewed by each setter. isChanged() reads the stamp to tell whether the data moved on since it
 * was last asked.
 */
#include "ContainerTagDataBlock.h"

#include "HwLocation.h"

ContainerTagDataBlock::ContainerTagDataBlock(int32_t HWPI) : HWPI(HWPI), stamp(ChangeId::fresh())
{
    stamp.renew();
}

void ContainerTagDataBlock::reset()
{
    stamp.renew();
    present = false;
    PN.clear();
    SN.clear();
    US.clear();
    PNSet = SNSet = USSet = false;
    GD.clear();
    GDSet = false;
}

// Takes the other block's data and stamp but keeps its own HWPI, so data can be copied between
// positions.
void ContainerTagDataBlock::copyData(const ContainerTagDataBlock& other)
{
    stamp.take(other.stamp);
    present = other.present;
    PN = other.PN;
    PNSet = other.PNSet;
    SN = other.SN;
    SNSet = other.SNSet;
    US = other.US;
    USSet = other.USSet;
    GD = other.GD;
    GDSet = other.GDSet;
}

// Keeps the fields when set to false, unlike reset(); toString() just stops showing them.
void ContainerTagDataBlock::setPresent(bool value)
{
    present = value;
    stamp.renew();
}

void ContainerTagDataBlock::setPN(const std::string& text)
{
    // Writing any field marks the tag as present.
    present = true;
    PN = text;
    PNSet = true;
    stamp.renew();
}

void ContainerTagDataBlock::setSN(const std::string& text)
{
    present = true;
    SN = text;
    SNSet = true;
    stamp.renew();
}

void ContainerTagDataBlock::setUS(const std::string& text)
{
    present = true;
    US = text;
    USSet = true;
    stamp.renew();
}

void ContainerTagDataBlock::setGD(const std::vector<int32_t>& bytes)
{
    present = true;
    GD = bytes;
    GDSet = true;
    stamp.renew();
}

bool ContainerTagDataBlock::isChanged()
{
    const bool changed = stamp.getPrevious() != stamp.getCurrent();
    // Asking has a side effect: the stamp is rebuilt from the current id alone, so keep the answer
    // instead of asking twice.
    stamp = ChangeId(stamp.getCurrent());
    return changed;
}

std::string ContainerTagDataBlock::tagNameOf(int32_t HWPI)
{
    const int32_t drawer = drawerOfIndex(HWPI);
    if (drawer < 0)
        return {};
    // Drawer 2, container 1 gives "PTB_D2C1"; an index without a drawer gives an empty name.
    return "PTB_D" + std::to_string(drawer) + "C" + std::to_string(containerOfIndex(HWPI));
}

std::string ContainerTagDataBlock::toString() const
{
    std::string text = "HWPI=" + std::to_string(HWPI) + "='" + tagNameOf(HWPI) + "',S=" + stamp.toString() + ",";
    if (!present)
        return text + "[n/a]";
    // Tells a field set to empty text, printed as '', from one that was not set.
    const auto field = [](bool set, const std::string& value) { return set ? value : std::string("[n/a]"); };
    return text + "PN='" + field(PNSet, PN) + "',SN='" + field(SNSet, SN) + "',US='" + field(USSet, US) +
           "',GD=" + (GDSet ? "sz=" + std::to_string(GD.size()) : std::string("[n/a]"));
}
