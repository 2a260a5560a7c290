#include "GuiString.h"

GuiString::GuiString() = default;

GuiString::GuiString(const std::string& text) : mText(text)
{
}

GuiString::GuiString(const char* text) : mText(text != nullptr ? text : "")
{
}

GuiString::GuiString(const GuiString& other) = default;

GuiString& GuiString::operator=(const GuiString& other) = default;

GuiString::~GuiString() = default;

const std::string& GuiString::getText() const
{
    return mText;
}

void GuiString::setText(const std::string& text)
{
    mText = text;
}
