#pragma once

#include <map>
#include <string>

// The text of a data file: one pair of lines per key, a marker line with the key and a line with the
// value, in ascending byte-wise order of the keys.
namespace DataFile
{
using Pairs = std::map<std::string, std::string>;

// The pairs up to the first line that is no marker or a key without value line; a later pair replaces
// an earlier one of the same key. fault (when given) says why the text was not read whole, or is
// emptied when it was.
Pairs read(const std::string& text, std::string* fault = nullptr);
std::string write(const Pairs& pairs);
// With an empty key the first key; else the key after key, or the empty key after the last. False when
// there are no pairs or key is not one of them.
bool nextKey(const Pairs& pairs, const std::string& key, std::string& next);
}  // namespace DataFile
