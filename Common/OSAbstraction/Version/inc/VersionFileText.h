#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

// Reading and writing the lines of the version files ("VersInfo.txt" and the files of the other
// version stores): their entries are short fixed fields, one per line. Any thread.

// One line without its line end and without carriage returns, which no field holds (files written on
// another system end their lines with "\r\n"): at most 64 characters of it are kept, length counts all
// of them. False at the end of the file when nothing was read.
bool ReadVersionFileLine(FILE* file, std::string& line, size_t& length);

// Whether the line is a count line (a decimal number), and its count. A number beyond the 32-bit range
// is a count too (more entries than a store holds): it reads as the largest value.
bool ReadVersionFileCount(const std::string& line, unsigned& count);

// The text without line feeds and carriage returns.
std::string WithoutLineEnds(const std::string& text);

// Copies at most size - 1 characters of the text into the field and ends it with a zero.
void CopyVersionField(char* field, size_t size, const std::string& text);
