#pragma once

#include <cstddef>
#include <string>

// The text of the annotation file "actAnno.ano": one line, the annotation of the active method, which is
// at most as long as a string argument of a command, and its line feed.
namespace AnnotationFile
{
// The most bytes a good file holds: the longest annotation, a carriage return and the line feed. A
// reader needs no more than one byte beyond them to tell a good file.
size_t maxSize();
// The file's text for an annotation.
std::string write(const std::string& annotation);
// The annotation that text, the file's first bytes, holds. Text that holds a zero byte, a line longer than
// an annotation can be or a second line holds none: the answer is then empty and fault says why (empty
// for a good text).
std::string read(const std::string& text, std::string& fault);
}  // namespace AnnotationFile
