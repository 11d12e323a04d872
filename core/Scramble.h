// AES-128 scrambling of fixed-size stored fields (server lists, remembered
// accounts): each field is encrypted on its own in ECB mode with the first 16
// bytes of a key table, so a field of 16 * n bytes stays 16 * n bytes.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace scramble {

// Encrypts (or decrypts) len bytes in place; len must be a multiple of 16 and
// the key at least 16 bytes. False when either does not hold or AES fails.
bool field(const std::vector<unsigned char>& key, unsigned char* data, std::size_t len, bool encrypt);

// The current value of a deployment key (empty when unknown).
std::vector<unsigned char> deploymentKey(const char* name);

}  // namespace scramble
