// Feeds arbitrary bytes to the frame decoder. The first input byte picks the
// chunk size the stream is cut into and whether the CRC fields of
// well-formed frames are fixed up first, so that the envelope, decryption
// and inflation paths are reached and not only the CRC check.
#include <cstddef>
#include <cstdint>
#include <string>

#include "network/CRC32.h"
#include "network/ProtobufCodec.h"

namespace {

class Sink : public qv::mobile_proxy::protobuf_codec_delegate {
public:
    int onProtobufDecodeSuccess(int, CBuffer* body, int, int, bool) override {
        if (body && body->GetBufferLen()) checksum ^= body->GetBuffer()[body->GetBufferLen() - 1];
        delete body;
        return 1;
    }
    int onProtobufEncodeSuccess(CBuffer* frame) override {
        delete frame;
        return 1;
    }
    unsigned char checksum = 0;
};

void fixCrcs(std::string& s) {
    std::size_t pos = 0;
    while (pos + 8 <= s.size()) {
        uint32_t total = readBe32(reinterpret_cast<const unsigned char*>(s.data() + pos));
        if (total < 8 || total > s.size() - pos) return;
        for (int i = 4; i < 8; ++i) s[pos + i] = 0;
        uint32_t crc = CCRC_32::CalcCRC(s.data() + pos, total);
        writeBe32(reinterpret_cast<unsigned char*>(&s[pos + 4]), crc);
        pos += total;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t mode = data[0];
    std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    if (mode & 1) fixCrcs(bytes);
    const std::size_t chunk = (mode >> 1) ? (mode >> 1) : (bytes.size() ? bytes.size() : 1);

    Sink sink;
    qv::mobile_proxy::protobuf_codec codec(&sink);
    for (std::size_t pos = 0; pos < bytes.size(); pos += chunk) {
        std::size_t n = bytes.size() - pos < chunk ? bytes.size() - pos : chunk;
        if (codec.decode(bytes.data() + pos, static_cast<int>(n)) != 0) codec.reset();
    }
    return 0;
}
