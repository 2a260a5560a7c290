#pragma once

#include <cstdint>
#include <sstream>
#include <string>

// Builds the text of a built-in list the way a module writes it at start-up: the list's NEW line and
// an opening trace line, then the element lines added, then a closing trace line, sent line by line to
// the parser. Element keywords and their arguments are written in lower case, each element line with
// the list number as its first argument; the description keeps its case.
//
// One process builds and executes a writer.
class CosyListWriter
{
public:
    CosyListWriter(int32_t number, const std::string& description);

    // A text holding "cosy:" starts an element line; any other text is an argument of the line.
    void add(const std::string& text);
    void addInt(int32_t value);
    void addFloat(double value);
    // Closes the text and sends each line, in order, as an instruction without answer to pid.
    void execute(int32_t pid);

private:
    // The comma before the first argument after an element keyword.
    void separate();

    const int32_t number;
    std::ostringstream text;
    const std::string description;
    bool commaPending = false;
};
