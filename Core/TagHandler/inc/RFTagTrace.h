#pragma once

#include <cstdint>
#include <string>

class TraceScope;

// The trace scope "TagRfid" of the RF tag handler and its tag objects, and the texts their lines share.
TraceScope& RFTagTraceScope();

// ", tag = " name " (" block ")": the end of every line about a tag.
std::string RFTagText(int32_t block, const std::string& name);
// The protocol's print name ("HT", "HT2", "HTS"; "?" for another index), "-" and the id as eight
// upper-case hexadecimal digits.
std::string RFTagIdText(int32_t protocolIndex, uint32_t id);
// The names of the mask's protocols 0 to 2, joined by "|".
std::string RFTagMaskText(uint8_t mask);
