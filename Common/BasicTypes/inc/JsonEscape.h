#pragma once

#include <string>

// The escaping of JSON string texts: the writer escapes double quote, backslash, backspace, tab, line
// feed, form feed and carriage return; every other byte, "/" and bytes from 128 up included, is written
// unchanged.
std::string JsonEscape(const std::string& text);
// The same escaping, appended to out.
void AppendJsonEscaped(const std::string& text, std::string& out);

// The reader's unescaping: a backslash before a double quote, a backslash or one of b, f, n, r and t
// becomes the character it stands for; any other backslash sequence ("\/", "\u" with its digits)
// stays in the text unchanged.
std::string JsonUnescape(const std::string& text);
