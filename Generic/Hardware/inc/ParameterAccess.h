#pragma once

#include <cstdint>
#include <string>

// One request to a parameter set: read one parameter by id or set it, and learn its name, range and
// read-only mark. A parameter set answers it in its access operation by offering each of its parameters
// in id order (offerInt, offerDouble, offerHex); the first one whose id matches takes the request.
class ParameterAccess
{
public:
    ParameterAccess(uint32_t id, bool set, double valueToSet);

    // Stores the set's id range; every set does this first.
    void setRange(uint32_t first, uint32_t last);

    // When the id matches: found, the parameter's name, value, range and read-only mark go into the
    // request, and a set request on a writable parameter in range changes the field. An int parameter
    // takes truncate(value + 0.5) and tests that against its range. Answers whether the id matched.
    bool offerInt(uint32_t parameterId, const char* parameterName, int32_t& field, int32_t minimum, int32_t maximum);
    bool offerDouble(uint32_t parameterId, const char* parameterName, double& field, double minimum, double maximum,
                     bool isReadOnly = false);
    // A gain shift: an int parameter shown in hexadecimal.
    bool offerHex(uint32_t parameterId, const char* parameterName, int32_t& field, int32_t minimum, int32_t maximum);

    // The parameter line: the found parameter with its range, the error of a refused set, or the
    // not-found text with the set's id range.
    std::string describe() const;

    uint32_t id;
    bool set;
    double valueToSet;
    double value = 0.0;
    std::string name;
    double min = 0.0;
    double max = 0.0;
    bool found = false;
    bool readOnly = false;
    bool inRange = false;
    uint32_t firstId = 0;
    uint32_t lastId = 0;
    bool hexadecimal = false;

private:
    // Takes the parameter's description; answers whether a set request may change it.
    bool take(const char* parameterName, double current, double minimum, double maximum, bool isReadOnly);
};
