// Build-time generator of the character-set tables of core/Charset: asks the C
// library's iconv for the GBK (code page 936) mapping in both directions and
// for the upper halves of ISO-8859-2 and ISO-8859-8, and writes them as a C++
// source file. The tables are data taken from iconv, never typed by hand.
//
// Usage: charset_tablegen <output.cpp>
#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Converts in[0..n) with cd; returns the produced bytes or an empty vector
// when iconv rejects the input (invalid, incomplete or unmappable).
std::vector<unsigned char> run(iconv_t cd, const unsigned char* in, size_t n) {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char inbuf[8];
    char outbuf[16];
    std::memcpy(inbuf, in, n);
    char* ip = inbuf;
    char* op = outbuf;
    size_t il = n;
    size_t ol = sizeof outbuf;
    if (iconv(cd, &ip, &il, &op, &ol) == static_cast<size_t>(-1) || il != 0) {
        return {};
    }
    // Flush any shift state (none for these charsets, but cheap to ask).
    if (iconv(cd, nullptr, nullptr, &op, &ol) == static_cast<size_t>(-1)) {
        return {};
    }
    return std::vector<unsigned char>(reinterpret_cast<unsigned char*>(outbuf), reinterpret_cast<unsigned char*>(op));
}

// One code point from a UTF-32LE result; 0 when the result is not exactly one
// code point of the basic multilingual plane.
uint32_t singleBmp(const std::vector<unsigned char>& u) {
    if (u.size() != 4) return 0;
    uint32_t cp = u[0] | (u[1] << 8) | (u[2] << 16) | (static_cast<uint32_t>(u[3]) << 24);
    return cp <= 0xFFFF ? cp : 0;
}

iconv_t open(const char* to, const char* from) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        std::fprintf(stderr, "charset_tablegen: iconv cannot convert %s to %s: %s\n", from, to, std::strerror(errno));
    }
    return cd;
}

void writeTable(FILE* f, const char* decl, const std::vector<uint16_t>& v) {
    std::fprintf(f, "%s = {", decl);
    for (size_t i = 0; i < v.size(); ++i) {
        std::fprintf(f, "%s0x%04x,", (i % 12 == 0) ? "\n    " : " ", v[i]);
    }
    std::fprintf(f, "\n};\n\n");
}

// Upper half (bytes 0x80..0xFF) of a single-byte charset; 0 = undefined.
bool singleByteTable(const char* name, std::vector<uint16_t>& out) {
    iconv_t cd = open("UTF-32LE", name);
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    out.assign(128, 0);
    for (int b = 0x80; b <= 0xFF; ++b) {
        unsigned char in = static_cast<unsigned char>(b);
        out[b - 0x80] = static_cast<uint16_t>(singleBmp(run(cd, &in, 1)));
    }
    iconv_close(cd);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: charset_tablegen <output.cpp>\n");
        return 2;
    }
    iconv_t dec = open("UTF-32LE", "CP936");
    iconv_t enc = open("CP936", "UTF-32LE");
    if (dec == reinterpret_cast<iconv_t>(-1) || enc == reinterpret_cast<iconv_t>(-1)) return 1;

    // GBK to Unicode: single byte 0x80, then every lead 0x81..0xFE with every
    // trail 0x40..0xFE.
    std::vector<uint16_t> toUcs(126 * 191, 0);
    size_t pairs = 0;
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            unsigned char in[2] = {static_cast<unsigned char>(lead), static_cast<unsigned char>(trail)};
            uint32_t cp = singleBmp(run(dec, in, 2));
            toUcs[(lead - 0x81) * 191 + (trail - 0x40)] = static_cast<uint16_t>(cp);
            if (cp) ++pairs;
        }
    }
    unsigned char b80 = 0x80;
    uint16_t single80 = static_cast<uint16_t>(singleBmp(run(dec, &b80, 1)));

    // Unicode to GBK for every code point of the basic plane from 0x80 (ASCII
    // maps to itself): 0 = no mapping, below 0x100 a single byte, else the
    // lead byte in the high half.
    std::vector<uint16_t> fromUcs(65536, 0);
    for (uint32_t cp = 0x80; cp <= 0xFFFF; ++cp) {
        if (cp >= 0xD800 && cp <= 0xDFFF) continue;
        unsigned char in[4] = {static_cast<unsigned char>(cp), static_cast<unsigned char>(cp >> 8), 0, 0};
        std::vector<unsigned char> g = run(enc, in, 4);
        if (g.size() == 1 && g[0] >= 0x80) {
            fromUcs[cp] = g[0];
        } else if (g.size() == 2 && g[0] >= 0x81) {
            fromUcs[cp] = static_cast<uint16_t>((g[0] << 8) | g[1]);
        }
    }
    iconv_close(dec);
    iconv_close(enc);

    std::vector<uint16_t> latin2, hebrew;
    if (!singleByteTable("ISO-8859-2", latin2) || !singleByteTable("ISO-8859-8", hebrew)) return 1;

    if (pairs < 20000) {
        std::fprintf(stderr, "charset_tablegen: iconv's GBK table looks incomplete (%zu pairs)\n", pairs);
        return 1;
    }

    std::string tmp = std::string(argv[1]) + ".tmp";
    FILE* f = std::fopen(tmp.c_str(), "w");
    if (!f) {
        std::fprintf(stderr, "charset_tablegen: cannot write %s\n", tmp.c_str());
        return 1;
    }
    std::fprintf(f, "// Generated by tools/charset_tablegen from the C library's iconv. Do not edit.\n");
    std::fprintf(f, "#include \"core/CharsetTables.h\"\n\nnamespace charset_tables {\n\n");
    std::fprintf(f, "const uint16_t kGbkSingle80 = 0x%04x;\n\n", single80);
    writeTable(f, "const uint16_t kGbkToUcs[kGbkLeadCount * kGbkTrailCount]", toUcs);
    writeTable(f, "const uint16_t kUcsToGbk[65536]", fromUcs);
    writeTable(f, "const uint16_t kLatin2High[128]", latin2);
    writeTable(f, "const uint16_t kHebrewHigh[128]", hebrew);
    std::fprintf(f, "}  // namespace charset_tables\n");
    bool ok = std::fflush(f) == 0 && !std::ferror(f);
    ok = (std::fclose(f) == 0) && ok;
    if (!ok || std::rename(tmp.c_str(), argv[1]) != 0) {
        std::fprintf(stderr, "charset_tablegen: cannot write %s\n", argv[1]);
        std::remove(tmp.c_str());
        return 1;
    }
    return 0;
}
