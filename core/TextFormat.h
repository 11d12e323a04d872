// printf-style formatting of texts whose format comes from the text tables.
// Each conversion is checked against the argument it takes: %d %i %u %x %X
// %o %c take an int, %s a text; flags, width and precision digits are
// allowed. A conversion that does not fit its argument, or that has no
// argument left, is copied as it stands, so a bad table entry can never
// read a wrong argument.
#pragma once

#include <initializer_list>
#include <string>

struct TextArg {
    TextArg(int v) : isText(false), number(v) {}
    TextArg(const char* v) : isText(true), text(v ? v : "") {}
    TextArg(const std::string& v) : isText(true), text(v.c_str()) {}

    bool isText;
    int number = 0;
    const char* text = "";
};

std::string formatText(const char* format, std::initializer_list<TextArg> args);
// The text of a text id used as the format.
std::string formatTextId(const char* id, std::initializer_list<TextArg> args);
