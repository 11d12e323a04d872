// AES of whole buffers in ECB mode with zero padding of a partial last block,
// computed with libcrypto.
#pragma once

#include <cstddef>
#include <cstdint>

struct evp_cipher_ctx_st;

// A 16-byte block cipher.
class CAes {
public:
    virtual ~CAes() = default;
    // Returns true when the key was accepted.
    virtual bool set_key(const unsigned char* key, unsigned bits) = 0;
    virtual void encrypt(const unsigned char in[16], unsigned char out[16]) = 0;
    virtual void decrypt(const unsigned char in[16], unsigned char out[16]) = 0;
};

class CRijndael : public CAes {
public:
    CRijndael();
    ~CRijndael() override;
    CRijndael(const CRijndael&) = delete;
    CRijndael& operator=(const CRijndael&) = delete;

    // bits 128, 192 or 256 (key words (bits + 31) / 32 of 4, 6 or 8).
    bool set_key(const unsigned char* key, unsigned bits) override;
    void encrypt(const unsigned char in[16], unsigned char out[16]) override;
    void decrypt(const unsigned char in[16], unsigned char out[16]) override;
    static const char* name() { return "rijndael"; }
    bool hasKey() const { return keyed_; }

    // The size both directions report for len input bytes:
    // len + 16 - len % 16 (so len + 16 when len is a multiple of 16).
    static unsigned reportedLength(unsigned len) { return len + 16 - len % 16; }
    // Encrypts every whole block, then the zero-padded partial block, into
    // out; writes len rounded up to 16 bytes. *outLen is set to
    // reportedLength(len); with out null only *outLen is set. Returns false
    // when there is no key or libcrypto fails.
    bool AesEncrypt(const unsigned char* in, unsigned len, unsigned char* out, unsigned* outLen);
    // Decrypts every whole block (a trailing partial block, found only in
    // damaged input, is zero-filled first); same lengths as AesEncrypt.
    bool AesDecrypt(const unsigned char* in, unsigned len, unsigned char* out, unsigned* outLen);

private:
    bool run(evp_cipher_ctx_st* ctx, const unsigned char* in, unsigned len, unsigned char* out);
    // Whole blocks in one call, then the zero-filled partial block.
    bool runPadded(evp_cipher_ctx_st* ctx, const unsigned char* in, unsigned len, unsigned char* out);

    evp_cipher_ctx_st* enc_ = nullptr;
    evp_cipher_ctx_st* dec_ = nullptr;
    bool keyed_ = false;
};

// Method-flag front end: flags must hold kMethodAes; bit kForward encrypts,
// bit kReverse decrypts. The cipher keeps its last key schedule, so repeated
// calls with the same key do not expand it again.
class CEncrypter {
public:
    static constexpr int kMethodAes = 0x100;
    static constexpr int kForward = 1;
    static constexpr int kReverse = 2;

    CEncrypter() = default;
    virtual ~CEncrypter() = default;
    CEncrypter(const CEncrypter&) = delete;
    CEncrypter& operator=(const CEncrypter&) = delete;

    // Returns 1 on success, 0 without the method bit, without a direction,
    // with a bad key or when libcrypto fails. With out null only *outLen is set.
    int Encrypt(const unsigned char* key, unsigned bits, const unsigned char* in, unsigned inLen, unsigned char* out,
                unsigned* outLen, int flags);
    // The MD5 of len bytes of text started from state (the standard initial
    // values when null), as lower-case hex; copies min(32, *outLen) digits to
    // out without a terminator, sets *outLen to that count and returns it.
    static int EncodePassword(const uint32_t* state, const unsigned char* text, unsigned len, char* out,
                              unsigned* outLen);

private:
    bool keyFor(const unsigned char* key, unsigned bits);

    CRijndael cipher_;
    unsigned char key_[32] = {};
    unsigned bits_ = 0;
};
