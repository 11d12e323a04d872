/*
 * Copies a format to the output and expands its conversions one at a time, so snprintf gets a
 * single checked conversion with a single argument. The argument pointer advances after a
 * conversion that fits; a misfit is copied and leaves the argument for the next one.
 */
#include "core/TextFormat.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "core/StringUtils.h"

namespace {

// strchr() also finds the terminating NUL, so callers have to test for the end of the text first.
bool isFlag(char c) { return std::strchr("-+ #0", c) != nullptr; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string formatText(const char* format, std::initializer_list<TextArg> args) {
    std::string out;
    if (!format) return out;
    const TextArg* next = args.begin();
    const char* p = format;
    while (*p) {
        if (*p != '%') {
            out += *p++;
            continue;
        }
        if (p[1] == '%') {
            out += '%';
            p += 2;
            continue;
        }
        // One conversion: % flags width [.precision] type.
        const char* q = p + 1;
        while (*q && isFlag(*q)) ++q;
        // Width and precision are kept small.
        int width = 0, precision = 0;
        // Digits are still consumed once the value reaches 1000, but it stops growing and cannot
        // overflow. "12345" ends as 1234, which fails the limit below.
        for (; isDigit(*q); ++q)
            if (width < 1000) width = width * 10 + (*q - '0');
        if (*q == '.')
            for (++q; isDigit(*q); ++q)
                if (precision < 1000) precision = precision * 10 + (*q - '0');
        const char type = *q;
        const bool intType = type && std::strchr("diuxXoc", type) != nullptr;
        const bool textType = type == 's';
        const bool fits = next != args.end() && width < 1000 && precision < 1000 &&
                          ((intType && !next->isText) || (textType && next->isText));
        // With the argument 5, "%ld %d" gives "%ld 5": "%l" is copied as a misfit, "d" follows as
        // plain text, and "%d" takes the 5.
        if (!fits) {
            // Copied as it stands (up to and including the type character).
            const char* end = type ? q + 1 : q;
            out.append(p, end);
            p = end;
            continue;
        }
        const std::string conversion(p, q + 1);
        // The first call writes nothing and returns the length needed, so the buffer can be sized
        // exactly.
        const int n = next->isText ? std::snprintf(nullptr, 0, conversion.c_str(), next->text)
                                   : std::snprintf(nullptr, 0, conversion.c_str(), next->number);
        if (n > 0) {
            // One byte more for the NUL that snprintf writes; it is not appended to the output.
            std::vector<char> buf(static_cast<std::size_t>(n) + 1);
            if (next->isText) std::snprintf(buf.data(), buf.size(), conversion.c_str(), next->text);
            else std::snprintf(buf.data(), buf.size(), conversion.c_str(), next->number);
            out.append(buf.data(), static_cast<std::size_t>(n));
        }
        // Reached for empty output too, so "%s" with "" still uses up its argument.
        ++next;
        p = q + 1;
    }
    return out;
}

// A null or unknown id becomes an empty format and therefore an empty result.
std::string formatTextId(const char* id, std::initializer_list<TextArg> args) {
    return formatText(StringUtils::getStringById(id ? id : ""), args);
}
