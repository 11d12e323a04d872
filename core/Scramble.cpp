/*
 * Runs AES over a scratch buffer and copies the result back on success, so a failed call leaves
 * the caller's data unchanged.
 */
#include "core/Scramble.h"

#include <algorithm>

#include "network/DeploymentKeys.h"
#include "network/Rijndael.h"

namespace scramble {

bool field(const std::vector<unsigned char>& key, unsigned char* data, std::size_t len, bool encrypt) {
    // A length of 32 passes, while 33 leaves 33 % 16 = 1 and is refused before any byte is
    // touched.
    if (key.size() < 16 || !data || len % 16 != 0) return false;
    if (len == 0) return true;
    CEncrypter enc;
    std::vector<unsigned char> out(len);
    unsigned outLen = 0;
    const int flags = CEncrypter::kMethodAes | (encrypt ? CEncrypter::kForward : CEncrypter::kReverse);
    if (enc.Encrypt(key.data(), 128, data, static_cast<unsigned>(len), out.data(), &outLen, flags) != 1) return false;
    // Whole blocks in, the same number of bytes out (no padding block written).
    std::copy(out.begin(), out.end(), data);
    return true;
}

std::vector<unsigned char> deploymentKey(const char* name) {
    std::vector<unsigned char> key;
    // An empty key fails the size check in field(), so a failed lookup shows up there as false.
    if (zq::keys::getKey(name, key) != zq::keys::kOk) key.clear();
    return key;
}

}  // namespace scramble
