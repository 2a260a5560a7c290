#include "SigTraceText.h"

SigTraceText::SigTraceText(const std::string& text) : mText(text) {}

std::string SigTraceText::getText() const
{
    return mText;
}

std::string SigTraceText::getLine() const
{
    std::string line = mText;
    line += '\n';
    line += '\0';
    return line;
}
