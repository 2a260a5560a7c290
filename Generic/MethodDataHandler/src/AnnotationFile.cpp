/*
 * Turns the active method's annotation into the text of its file and back, refusing text that
 * breaks the one-line form.
 */
#include "AnnotationFile.h"

#include "ParElem.h"

size_t AnnotationFile::maxSize()
{
    return ParElem::MAX_STRING_LENGTH + 2;
}

std::string AnnotationFile::write(const std::string& annotation)
{
    return annotation + "\n";
}

std::string AnnotationFile::read(const std::string& text, std::string& fault)
{
    const size_t end = text.find('\n');
    std::string line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    // The whole text is searched, not just its first line. "ab\r\n" passes: the line becomes "ab"
    // and nothing follows its line feed.
    if (text.find('\0') != std::string::npos)
        fault = "it holds a zero byte";
    else if (line.size() > ParElem::MAX_STRING_LENGTH)
        fault = "its line is longer than " + std::to_string(ParElem::MAX_STRING_LENGTH) + " characters";
    else if (end != std::string::npos && end + 1 < text.size())
        fault = "it holds more than one line";
    else
        fault.clear();
    return fault.empty() ? line : std::string();
}
