// Request record helpers, hex text, random digits and MD5 (RFC 1321, with an
// optional custom initial state).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "network/Request.h"

// Frees the body of a request and clears the pointer; null does nothing.
// The record itself belongs to whoever allocated it.
void QemClearRequest(REQUEST* request);
// Copies the whole record and gives dst its own copy of the body.
void QemCopyRequest(REQUEST* dst, const REQUEST* src);

// Appends two lower-case hex digits per byte to text.
void QemConvertHexToStr(const unsigned char* bytes, std::size_t n, std::string& text);
// Two lower-case hex digits per byte, high nibble first.
std::string to_hex(const unsigned char* bytes, std::size_t n);

// A decimal number of `digits` random digits in *out; 0 when digits > 8.
// Reseeds the generator with the current time in seconds.
int QemCreateRandomNumbers(int* out, int digits);
// n (at most 32) random characters '0'..'9'; reseeds like above. Returns 1,
// or 0 when n is out of range.
int QemCreateRandomBytes(char* out, int n);
// 31 characters of unique id (no terminator written; out holds 31 bytes).
int QemCreateUniqueID(char* out);

struct QemMD5Context {
    uint32_t count[2];  // bit count, low word first
    uint32_t state[4];
    unsigned char buffer[64];  // input block
    unsigned char digest[16];  // written by QemMD5Final
};

// Starts from the four given state words, or the standard initial values
// when state is null.
void QemMD5Init(QemMD5Context* ctx, const uint32_t* state);
void QemMD5Update(QemMD5Context* ctx, const unsigned char* data, std::size_t len);
void QemMD5Final(QemMD5Context* ctx);
// The standard MD5 of the text as lower-case hex (the signatures of the web
// services).
std::string QemMD5Hex(const std::string& text);
// Whether the text is exactly 32 hexadecimal digits (an MD5 as text): the
// only form a file name taken from a server's answer may have.
bool isMD5HexText(const std::string& text);
