#pragma once

#include <cstdint>
#include <string>

class ParameterAccess;

// The base of a named parameter set whose parameters are read and changed by numeric id, so that the
// debug shell and the axis devices can list and change a set without knowing its record. Sets are plain
// values: copying a set copies all its fields.
class ParameterSet
{
public:
    virtual ~ParameterSet() = default;
    virtual const char* name() const = 0;
    // Answers whether the set holds the request's id; always stores the set's id range in the request.
    virtual bool access(ParameterAccess& request) = 0;

    // The set's name + ":" and a line break, then the parameter line of every id of its range, each
    // followed by a line break.
    std::string dump();
    // Reads (set false) or sets one parameter and answers its parameter line.
    std::string accessText(uint32_t id, bool set, double valueToSet);

protected:
    ParameterSet() = default;
    ParameterSet(const ParameterSet&) = default;
    ParameterSet& operator=(const ParameterSet&) = default;
};
