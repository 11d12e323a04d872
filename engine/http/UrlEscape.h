// Percent-escaping of URL parts over libcurl: every byte except ASCII
// letters, digits, '-', '.', '_' and '~' becomes '%' and two upper-case hex
// digits.
#pragma once

#include <string>

namespace eng {

std::string urlEscape(const std::string& text);
// The reverse; "%zz" and other malformed escapes are kept as they are.
std::string urlUnescape(const std::string& text);

}  // namespace eng
