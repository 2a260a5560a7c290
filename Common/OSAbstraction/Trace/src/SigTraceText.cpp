#include "SigTraceText.h"

static_assert(sizeof(SigTraceText) <= SigTrace::POOLED_SIZE, "every line object comes from the line pool");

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
