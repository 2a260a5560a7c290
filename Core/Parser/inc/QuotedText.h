#pragma once

#include <string>

// Appends the text in quotes: single quotes when its first quote character is a double quote, double
// quotes otherwise. The text itself is not escaped.
void appendQuoted(std::string& out, const std::string& text);
