/*
 * Drives two libcrypto contexts, one per direction, to run AES in ECB mode, with a flag-driven
 * front end and an MD5 text helper on top. A key has to be set first: set_key loads it into both
 * contexts, and the block and buffer calls fail until that has succeeded. Encrypt goes through
 * keyFor, which reloads the key only when it differs, then through runPadded to run, which hands
 * the data to libcrypto.
 */
#include "network/Rijndael.h"

#include <openssl/evp.h>
#include <cstring>

#include "network/Qem.h"

CRijndael::CRijndael() : enc_(EVP_CIPHER_CTX_new()), dec_(EVP_CIPHER_CTX_new()) {}

CRijndael::~CRijndael() {
    EVP_CIPHER_CTX_free(enc_);
    EVP_CIPHER_CTX_free(dec_);
}

// keyed_ drops first, so a refused key leaves the object without one instead of on the old key.
// The size is rounded up to 32-bit words: 120 bits give (120 + 31) / 32 = 4 and select AES-128,
// while 160 bits give 5 and are refused.
bool CRijndael::set_key(const unsigned char* key, unsigned bits) {
    keyed_ = false;
    if (!key || !enc_ || !dec_) return false;
    const EVP_CIPHER* cipher = nullptr;
    switch ((bits + 31) / 32) {
    case 4: cipher = EVP_aes_128_ecb(); break;
    case 6: cipher = EVP_aes_192_ecb(); break;
    case 8: cipher = EVP_aes_256_ecb(); break;
    default: return false;
    }
    if (EVP_EncryptInit_ex(enc_, cipher, nullptr, key, nullptr) != 1) return false;
    if (EVP_DecryptInit_ex(dec_, cipher, nullptr, key, nullptr) != 1) return false;
    // With padding on, libcrypto would hold back the last block when decrypting, and run would see
    // fewer bytes than it asked for.
    EVP_CIPHER_CTX_set_padding(enc_, 0);
    EVP_CIPHER_CTX_set_padding(dec_, 0);
    keyed_ = true;
    return true;
}

bool CRijndael::run(evp_cipher_ctx_st* ctx, const unsigned char* in, unsigned len, unsigned char* out) {
    // ECB keeps no state between blocks, so one update call covers them all.
    int produced = 0;
    if (EVP_CipherUpdate(ctx, out, &produced, in, static_cast<int>(len)) != 1) return false;
    return produced == static_cast<int>(len);
}

void CRijndael::encrypt(const unsigned char in[16], unsigned char out[16]) {
    if (!keyed_ || !run(enc_, in, 16, out)) std::memset(out, 0, 16);
}

void CRijndael::decrypt(const unsigned char in[16], unsigned char out[16]) {
    if (!keyed_ || !run(dec_, in, 16, out)) std::memset(out, 0, 16);
}

bool CRijndael::runPadded(evp_cipher_ctx_st* ctx, const unsigned char* in, unsigned len, unsigned char* out) {
    if (!keyed_ || (len && !in)) return false;
    // For len 20, whole is 16 and the last 4 bytes go into a zeroed block, so out needs room for
    // 32 bytes.
    unsigned whole = len - len % 16;
    if (whole && !run(ctx, in, whole, out)) return false;
    if (len % 16) {
        unsigned char last[16] = {};
        std::memcpy(last, in + whole, len % 16);
        if (!run(ctx, last, 16, out + whole)) return false;
    }
    return true;
}

bool CRijndael::AesEncrypt(const unsigned char* in, unsigned len, unsigned char* out, unsigned* outLen) {
    if (outLen) *outLen = reportedLength(len);
    return !out || runPadded(enc_, in, len, out);
}

bool CRijndael::AesDecrypt(const unsigned char* in, unsigned len, unsigned char* out, unsigned* outLen) {
    if (outLen) *outLen = reportedLength(len);
    return !out || runPadded(dec_, in, len, out);
}

// The size check protects key_, which holds 32 bytes. If set_key fails, hasKey turns false, so the
// key still stored in key_ cannot match on the next call.
bool CEncrypter::keyFor(const unsigned char* key, unsigned bits) {
    unsigned bytes = (bits + 31) / 32 * 4;
    if (!key || bytes > sizeof key_) return false;
    if (cipher_.hasKey() && bits == bits_ && std::memcmp(key_, key, bytes) == 0) return true;
    if (!cipher_.set_key(key, bits)) return false;
    std::memcpy(key_, key, bytes);
    bits_ = bits;
    return true;
}

int CEncrypter::Encrypt(const unsigned char* key, unsigned bits, const unsigned char* in, unsigned inLen,
                        unsigned char* out, unsigned* outLen, int flags) {
    if (!(flags & kMethodAes)) return 0;
    if (!(flags & (kForward | kReverse))) return 0;
    if (!out) {
        if (outLen) *outLen = CRijndael::reportedLength(inLen);
        return 1;
    }
    if (!keyFor(key, bits)) return 0;
    // kForward wins when both direction bits are set.
    bool ok =
        (flags & kForward) ? cipher_.AesEncrypt(in, inLen, out, outLen) : cipher_.AesDecrypt(in, inLen, out, outLen);
    return ok ? 1 : 0;
}

int CEncrypter::EncodePassword(const uint32_t* state, const unsigned char* text, unsigned len, char* out,
                               unsigned* outLen) {
    QemMD5Context ctx;
    QemMD5Init(&ctx, state);
    QemMD5Update(&ctx, text, len);
    QemMD5Final(&ctx);
    std::string hex = to_hex(ctx.digest, 16);
    unsigned n = outLen && *outLen < 32 ? *outLen : 32;
    if (out) std::memcpy(out, hex.data(), n);
    else n = 0;
    if (outLen) *outLen = n;
    return static_cast<int>(n);
}
