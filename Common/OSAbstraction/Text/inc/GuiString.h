#pragma once

#include <string>

// The 8-bit (Latin-1) display text of a GUI-string value. It is only a holder of its text; the number
// conversions of TextHelper read and write it. A value: each object is used by one thread at a time.
class GuiString {
public:
    GuiString();
    GuiString(const std::string& text);
    GuiString(const char* text);
    GuiString(const GuiString& other);
    GuiString& operator=(const GuiString& other);
    virtual ~GuiString();

    const std::string& getText() const;
    void setText(const std::string& text);

private:
    std::string mText;
};
