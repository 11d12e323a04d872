// The framed protocol as a server speaks it, written independently of the
// client's codec so that tests check one against the other: frame = 4-byte
// big-endian length, 4-byte big-endian CRC-32 (computed with its own field
// zeroed), then a qv.Request envelope whose body is deflated (sync flush)
// and then AES-128-ECB encrypted with zero padding.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

struct WireMessage {
    int sysType = 1;
    int sessionId = 0;
    bool echoWait = false;
    int msgType = 1;  // 2: an answer to a request
    int request = 0;  // message id or result code
    bool hasBody = false;
    std::string body;  // plain body (before compression and encryption)
};

// A server's answer to the request numbered sessionId (message type 2),
// and an unsolicited message (type 1, session 0). An empty body sends none.
WireMessage makeReply(int sessionId, int code, const std::string& body = {});
WireMessage makePush(int code, const std::string& body = {});

// Ways to damage an outgoing frame.
struct WireFaults {
    bool corruptCrc = false;
    std::optional<uint32_t> lengthField;       // written instead of the true length
    std::optional<int32_t> encryptOriginLen;   // envelope field 7
    std::optional<int32_t> compressOriginLen;  // envelope field 9
    std::optional<int32_t> encryptMethod;      // envelope field 6
    std::optional<int32_t> compressMethod;     // envelope field 8
    bool skipCompression = false;              // body only encrypted (no fields 8, 9)
    bool skipEncryption = false;               // body only compressed (no fields 6, 7)
};

// The AES key the peers share: the first 16 bytes of the deployment key table.
std::vector<unsigned char> frameKey();

std::string deflateSync(const std::string& plain);
// Inflates a sync-flushed stream; false on damaged data.
bool inflateStream(const std::string& packed, std::string& out);
// AES-128-ECB over whole blocks; the input is zero-padded to a block multiple.
std::string aesEcb(const std::string& data, const std::vector<unsigned char>& key, bool encrypt);

std::string encodeFrame(const WireMessage& msg, const WireFaults& faults = {});

enum class WireResult { kOk, kNeedMore, kBadCrc, kBadLength, kBadEnvelope, kBadBody };
// Takes one frame from the front of stream. Frames with a bad CRC or body
// are consumed; a bad length consumes nothing (the stream is broken).
WireResult decodeFrame(std::string& stream, WireMessage& out);

}  // namespace testsupport
