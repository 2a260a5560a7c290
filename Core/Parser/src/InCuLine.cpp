#include "InCuLine.h"

#include <utility>

InCuLine::InCuLine(SignalHandle<TavokSig> received, InCu::AnswerMode mode, std::vector<std::string> instructions,
                   std::string suffix)
    : received(std::move(received)), mode(mode), instructions(std::move(instructions)), suffix(std::move(suffix))
{
}

void InCuLine::setAnswer(const std::string& answerHead, const std::string& answerReply)
{
    lastHead = answerHead;
    lastReply = answerReply;
}

void InCuLine::instructionDone()
{
    if (!replies.empty())
        replies += ";";
    replies += lastReply;
}

std::string InCuLine::answer(size_t longest) const
{
    std::string text;
    switch (mode)
    {
    case InCu::MODE_ALL:
        text = lastHead + " " + replies + suffix;
        break;
    case InCu::MODE_LAST:
        text = lastHead + " " + lastReply + suffix;
        break;
    case InCu::MODE_HEAD:
        text = lastHead;
        break;
    }
    if (text.size() > longest)
        text.resize(longest);
    return text;
}
