#pragma once

#include <string>
#include <utility>
#include <vector>

// The program's command line as words: the maximal runs of characters other than the blank (only the
// blank separates; quotes have no meaning). An option is a word, its value the word that follows it;
// options are compared ignoring letter case. Any thread may read an object; it is made once and not
// changed.
class CmdLineParams
{
public:
    // Keeps the text and splits it into words.
    explicit CmdLineParams(const std::string& text);

    // The word after the first word equal to option, with found set; the empty text with found clear when
    // no word equals option or that word is the last one.
    std::pair<std::string, bool> GetValue(const std::string& option) const;
    // Whether GetValue finds a value for option.
    bool HasValue(const std::string& option) const;
    // Whether some word equals option.
    bool HasWord(const std::string& option) const;

    const std::string& GetText() const { return text; }
    const std::vector<std::string>& GetWords() const { return words; }

private:
    // The index of the first word equal to option; the number of words when there is none.
    size_t IndexOf(const std::string& option) const;

    std::string text;
    std::vector<std::string> words;
};

// The program-wide stored command line: empty until the first SetCmdLineParams, then replaced as a
// whole by each call. The host stores it before it starts the firmware, which only reads it. A host
// that loads the firmware as a library calls it by this plain name.
extern "C" void SetCmdLineParams(const char* text);
// A copy of the stored command line.
std::string GetCmdLineParams();
// The whole command line of a program from its arguments (the program path first), joined with
// single blanks, as the host stores it.
std::string JoinCommandLine(int argc, const char* const* argv);
