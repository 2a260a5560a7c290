#pragma once

#include <cstdint>
#include <memory>

// One node of the parameter tree of a command syntax: a parameter (with its type, direction, range
// and compressed width) or a group of items in brackets. Items of one list are linked as siblings; a
// group's items hang below it as children.
struct SyntaxParam
{
    static constexpr int32_t TYPE_GROUP = 5;

    int32_t type = TYPE_GROUP;
    int32_t direction = 0;
    bool optional = false;
    int32_t rangeId = 0;
    int32_t precision = -1;
    std::unique_ptr<SyntaxParam> siblings;
    std::unique_ptr<SyntaxParam> children;
    bool repeatable = false;
    int32_t width = -1;

    // A long list is taken apart one sibling after the other rather than by recursion.
    ~SyntaxParam();
};
