#pragma once

#include <string>

class ContainerTagDataBlock;

// Who a rack of the bed is: the name key its object is found under (part number and nice name), its
// serial number and the nice name that its tag's third field gives. A plain value.
struct PayloadIdentity
{
    // The identity of a tagged rack: key PN, then " " + the nice name when there is one.
    static PayloadIdentity fromTag(const ContainerTagDataBlock& block);
    // The readable name of a tag's third field: "$" + a type letter + two hexadecimal pairs a and b
    // (A, B: "Tube Container a x b", C, D: "Wellplate Container" and a of 1 to 3; B and D add " C"),
    // then " " + what follows; any other text as it stands.
    static std::string niceNameOf(const std::string& US);

    // "PLK=(NK='<key>',US='<nice name>',SN='<serial>')".
    std::string toString() const;
    bool operator==(const PayloadIdentity& other) const = default;

    std::string key;
    std::string serial;
    std::string niceName;
};
