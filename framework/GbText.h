// GBK forms of the texts the game keeps in the program. The sources are
// UTF-8; each text is converted once and kept for the process.
#pragma once

#include <string>

// The GBK bytes of a UTF-8 text (valid for the whole run).
const std::string& GbText(const char* utf8);
