#include "SyntaxParam.h"

SyntaxParam::~SyntaxParam()
{
    std::unique_ptr<SyntaxParam> rest = std::move(siblings);
    while (rest != nullptr)
        rest = std::move(rest->siblings);
}
