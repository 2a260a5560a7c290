#pragma once

#include "ChangeId.h"

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

// The tag data of one rack position of the bed: the hardware position index it belongs to, the id of
// its last change and the tag's fields PN, SN, US and GD, each with whether it holds a value. A plain
// value; every setter renews the id.
class ContainerTagDataBlock
{
public:
    // The index of a block made without one.
    static constexpr int32_t NO_HWPI = std::numeric_limits<int32_t>::min();

    ContainerTagDataBlock() : ContainerTagDataBlock(NO_HWPI) {}
    explicit ContainerTagDataBlock(int32_t HWPI);

    // Renews the id and empties the fields; the index stays.
    void reset();
    // Takes the other's id and fields; the index stays.
    void copyData(const ContainerTagDataBlock& other);

    void setPresent(bool value);
    void setPN(const std::string& text);
    void setSN(const std::string& text);
    void setUS(const std::string& text);
    void setGD(const std::vector<int32_t>& bytes);

    // True when the id changed since the last call; afterwards it counts as seen.
    bool isChanged();
    bool isOlderThan(const ContainerTagDataBlock& other) const { return stamp.isOlderThan(other.stamp); }

    int32_t getHWPI() const { return HWPI; }
    const ChangeId& getStamp() const { return stamp; }
    bool isPresent() const { return present; }
    std::string getPN() const { return PN; }
    std::string getSN() const { return SN; }
    std::string getUS() const { return US; }

    // "PTB_D<drawer>C<container>" of a drawer position's index, else empty.
    static std::string tagNameOf(int32_t HWPI);
    // "HWPI=<i>='<tag name>',S=<id>," then the fields, "[n/a]" for each unset one, or "[n/a]" when
    // not present.
    std::string toString() const;
    // "CTDB=(" + toString() + ")".
    std::string toLongString() const { return "CTDB=(" + toString() + ")"; }

private:
    int32_t HWPI;
    ChangeId stamp;
    bool present = false;
    std::string PN;
    bool PNSet = false;
    std::string SN;
    bool SNSet = false;
    std::string US;
    bool USSet = false;
    std::vector<int32_t> GD;
    bool GDSet = false;
};
