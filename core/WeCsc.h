// Character-set converter library: a table of conversion functions between
// character sets named by their IANA MIB numbers (10001 and 10002 are our own
// numbers for the ISO 10646 two-byte form in a fixed byte order).
#pragma once

#include <cstdint>

typedef void* WE_HANDLE;

// (handle, input, input length in / consumed out, output or null, output
// capacity in / produced out). With a null output only the bytes needed are
// counted. Returns WE_CSC_OK, WE_CSC_OUTPUT_FULL (stopped before a character
// that would not fit) or WE_CSC_BAD_ARGUMENT. A character cut off by the end
// of the input is not consumed and ends the conversion.
typedef int (*WE_CSC_CONVERT_FUNC)(WE_HANDLE handle, const char* in, long* inLen, char* out, long* outLen);

enum {
    WE_CSC_OK = 0,
    WE_CSC_OUTPUT_FULL = 1,
    WE_CSC_BAD_ARGUMENT = 2,
};

enum {
    WE_CSC_US_ASCII = 3,
    WE_CSC_ISO_8859_1 = 4,
    WE_CSC_ISO_8859_2 = 5,
    WE_CSC_ISO_8859_8 = 11,
    WE_CSC_UTF_8 = 106,
    WE_CSC_GBK = 113,
    WE_CSC_UNICODE = 115,           // 16-bit units, native little-endian
    WE_CSC_ISO_10646_UCS_2 = 1000,  // two-byte form with byte-order mark
    WE_CSC_UTF_16BE = 1013,
    WE_CSC_UTF_16LE = 1014,
    WE_CSC_UTF_16 = 1015,  // with byte-order mark
    WE_CSC_UCS_2BE = 10001,
    WE_CSC_UCS_2LE = 10002,
};

struct WE_CSC_ENTRY {
    int source;
    int target;
    WE_CSC_CONVERT_FUNC convert;
};

// Status of WE_CSC_Create.
enum {
    WE_CSC_CREATE_OK = 0,
    WE_CSC_CREATE_NO_MEMORY = 3,
    WE_CSC_CREATE_NULL_OUT = 2,
};

int WE_CSC_Create(WE_HANDLE* out);
// Frees the handle and nulls the caller's pointer.
void WE_CSC_Delete(WE_HANDLE* handle);
// The first function of the table for (source, target), or null.
WE_CSC_CONVERT_FUNC WE_CSC_FindFunctionByVal(WE_HANDLE handle, int source, int target);
// Like FindFunctionByVal, for a text whose byte order is open (sources 1000
// and 1015): the byte-order mark or the place of a zero byte in the first two
// bytes picks the big- or little-endian form (big-endian when the text is
// shorter than two bytes). *length holds the text length on entry and the
// mark length on return: 2 when a mark was found, else 0. Targets 1000 and
// 1015 count as 10001 and 1013.
WE_CSC_CONVERT_FUNC WE_CSC_FindFunctionByROM(WE_HANDLE handle, int source, int target, const char* text, long* length);

// Decodes one UTF-8 character of text[0..length): returns its byte count,
// 0 when the text is shorter than the lead byte announces or an argument is
// null, -1 when the bytes are not a UTF-8 character.
int WE_CSC_Char_Utf8ToUnicode(WE_HANDLE handle, const char* text, long length, uint32_t* codePoint);
// Encodes a code point below 0x200000 in one to four bytes (out holds 4) and
// returns the count; 0 above that or for a null out.
int WE_CSC_Char_UnicodeToUtf8(WE_HANDLE handle, uint32_t codePoint, char* out);

// 115 <-> 106.
int WE_CSC_UnicodeToUtf8(WE_HANDLE handle, const char* in, long* inLen, char* out, long* outLen);
int WE_CSC_Utf8ToUnicode(WE_HANDLE handle, const char* in, long* inLen, char* out, long* outLen);
