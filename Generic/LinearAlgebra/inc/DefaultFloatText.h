#pragma once

#include <string>

// A double as an output stream writes it by default (printf's "%g": six significant digits, no
// trailing zeros), in the classic locale whatever the process locale is: 0, 2.5, 100000, 1e+06.
std::string DefaultFloatText(double value);
