// The frame codec against the bare libraries it calls, the throughput of
// CRC-32 and AES, and how long requests take to reach a server.
//
//   Codec/N      encode (deflate, AES, envelope, CRC) then decode of an N-byte body
//   Bare/N       zlib deflate + inflate and AES-128 encrypt + decrypt of the same
//                body, keeping its streams and resetting them per body
//   TenRequests  10 requests sent in one frame until a loopback server has all
//   Flood        2 s of a server flooding valid frames: peak memory, frames in order
//
// Run it with --benchmark_repetitions=N --benchmark_enable_random_interleaving=true
// for figures that compare.
#include <benchmark/benchmark.h>

#include <openssl/evp.h>
#include <sys/resource.h>
#include <zlib.h>
#include <atomic>
#include <chrono>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/Director.h"
#include "network/CRC32.h"
#include "network/ProtobufCodec.h"
#include "network/Rijndael.h"
#include "network/ZQClient.h"
#if HUZI_BENCH_HAS_SERVERS
#include "tests/support/FakeFrameServer.h"
#include "tests/support/MainLoopPump.h"
#endif

namespace {

// A wire record: little-endian ints, short texts, zero padding.
std::string recordBody(std::size_t n) {
    // The fixed seed gives Codec and Bare the same bytes for the same size, which makes their
    // times comparable.
    std::mt19937 rng(7);
    std::string s(n, '\0');
    // Each 16-byte step starts with a number below 100,000 and is otherwise zero, apart from the
    // text in every fourth step. In a 64-byte body the numbers lie at 0, 16, 32 and 48 and the
    // text at 20. A body under 8 bytes is all zeros.
    for (std::size_t i = 0; i + 8 <= n; i += 16) {
        uint32_t v = rng() % 100000;
        std::memcpy(&s[i], &v, 4);
        if (i % 64 == 16 && i + 10 <= n) std::memcpy(&s[i + 4], "player", 6);
    }
    return s;
}

// Serves both codecs as their delegate: a frame finished by the sender goes straight into the
// receiver, so one encode call returns only after the decode has run too.
class Loopback : public qv::mobile_proxy::protobuf_codec_delegate {
public:
    // Set after construction, because the receiver itself needs this delegate to be built. It must
    // be set before the first encode.
    qv::mobile_proxy::protobuf_codec* receiver = nullptr;
    std::size_t delivered = 0;
    int onProtobufEncodeSuccess(CBuffer* frame) override {
        receiver->decode(reinterpret_cast<const char*>(frame->GetBuffer()), static_cast<int>(frame->GetBufferLen()));
        // The callback owns the frame and frees it once decode has returned; the body below is
        // handled the same way.
        delete frame;
        return 1;
    }
    int onProtobufDecodeSuccess(int, CBuffer* body, int, int, bool) override {
        // The body can be null, which counts as zero bytes.
        delivered += body ? body->GetBufferLen() : 0;
        delete body;
        return 1;
    }
};

void Codec(benchmark::State& state) {
    const std::string body = recordBody(static_cast<std::size_t>(state.range(0)));
    Loopback loop;
    qv::mobile_proxy::protobuf_codec sender(&loop);
    qv::mobile_proxy::protobuf_codec receiver(&loop);
    loop.receiver = &receiver;
    int seq = 0;
    for (auto _ : state) {
        sender.encode(1, 30100, body.data(), static_cast<int>(body.size()), 1, ++seq, true);
        benchmark::DoNotOptimize(loop.delivered);
    }
    // seq has counted the iterations, so it also gives the number of bodies that must have
    // arrived. A lost or shortened body makes the sums differ.
    if (loop.delivered != body.size() * static_cast<std::size_t>(seq)) state.SkipWithError("body lost");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(body.size()));
}

// Runs the same library steps without envelope or CRC, so the gap to Codec at the same size shows
// what the codec itself costs. Contexts and streams are made once, outside the timed loop.
void Bare(benchmark::State& state) {
    const std::string body = recordBody(static_cast<std::size_t>(state.range(0)));
    const unsigned char key[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    EVP_CIPHER_CTX* enc = EVP_CIPHER_CTX_new();
    EVP_CIPHER_CTX* dec = EVP_CIPHER_CTX_new();
    EVP_EncryptInit_ex(enc, EVP_aes_128_ecb(), nullptr, key, nullptr);
    EVP_DecryptInit_ex(dec, EVP_aes_128_ecb(), nullptr, key, nullptr);
    // Whole blocks are passed in, and no Final call follows. With padding on, the decryption would
    // hold back its last block and the inflate would read stale bytes.
    EVP_CIPHER_CTX_set_padding(enc, 0);
    EVP_CIPHER_CTX_set_padding(dec, 0);
    z_stream d{};
    z_stream i{};
    deflateInit(&d, Z_DEFAULT_COMPRESSION);
    inflateInit(&i);
    // The slack beyond compressBound leaves room for the sync flush marker and for rounding the
    // length up to a whole block.
    std::vector<unsigned char> packed(compressBound(body.size() + 1) + 64);
    std::vector<unsigned char> cipher(packed.size() + 16), plain(packed.size() + 16), out(body.size() + 64);
    for (auto _ : state) {
        if (body.empty()) {
            // Like the codec: nothing to compress, one zero block to encrypt.
            int n = 0;
            EVP_EncryptUpdate(enc, cipher.data(), &n, packed.data(), 16);
            EVP_DecryptUpdate(dec, plain.data(), &n, cipher.data(), 16);
            benchmark::DoNotOptimize(plain.data());
            continue;
        }
        // A reset keeps the stream's memory but forgets earlier bodies, so each body is compressed
        // on its own.
        deflateReset(&d);
        d.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(body.data()));
        d.avail_in = static_cast<uInt>(body.size());
        d.next_out = packed.data();
        d.avail_out = static_cast<uInt>(packed.size());
        // A sync flush writes out all input up to a byte boundary without ending the stream, so
        // the other side can recover the whole body from these bytes.
        deflate(&d, Z_SYNC_FLUSH);
        const int packedLen = static_cast<int>(d.total_out);

        // Rounds up to whole blocks and always adds at least one byte: 31 becomes 32, while 32
        // becomes 48.
        const int blocks = (packedLen + 16) / 16 * 16;
        int n = 0;
        EVP_EncryptUpdate(enc, cipher.data(), &n, packed.data(), blocks);
        EVP_DecryptUpdate(dec, plain.data(), &n, cipher.data(), blocks);

        inflateReset(&i);
        i.next_in = plain.data();
        // Only the packed length is given, not the rounded one, so the filler bytes of the last
        // block never reach inflate.
        i.avail_in = static_cast<uInt>(packedLen);
        i.next_out = out.data();
        i.avail_out = static_cast<uInt>(out.size());
        inflate(&i, Z_SYNC_FLUSH);
        benchmark::DoNotOptimize(i.total_out);
    }
    deflateEnd(&d);
    inflateEnd(&i);
    EVP_CIPHER_CTX_free(enc);
    EVP_CIPHER_CTX_free(dec);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(body.size()));
}

void Crc32(benchmark::State& state) {
    const std::string data = recordBody(1 << 16);
    for (auto _ : state) benchmark::DoNotOptimize(CCRC_32::CalcCRC(data.data(), data.size()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(data.size()));
}

// One body for both directions, so that set-up and data are equal. Decryption is fed the same
// plain record, not a cipher text; its output is meaningless, but only the time counts. The 65,536
// bytes are exactly 4,096 blocks.
template <bool kEncrypt>
void Aes(benchmark::State& state) {
    const std::string data = recordBody(1 << 16);
    std::vector<unsigned char> out(data.size() + 16);
    CRijndael aes;
    const unsigned char key[16] = {9};
    aes.set_key(key, 128);
    const auto* in = reinterpret_cast<const unsigned char*>(data.data());
    const auto len = static_cast<unsigned>(data.size());
    unsigned n = 0;
    for (auto _ : state) {
        if (kEncrypt) aes.AesEncrypt(in, len, out.data(), &n);
        else aes.AesDecrypt(in, len, out.data(), &n);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(data.size()));
}

void AesEncrypt(benchmark::State& state) { Aes<true>(state); }
void AesDecrypt(benchmark::State& state) { Aes<false>(state); }

#if HUZI_BENCH_HAS_SERVERS
class ConnectedNotify : public zq::ZQClientNotify {
public:
    bool connected = false;
    void onDataReceived(zq::ZQClient*, _tagCONTEXT_HEAD*, REQUEST* r) override {
        // The connection is reported through the same callback as data, so kind and id together
        // tell it apart.
        if (r->kind == 1 && r->id == zq::kEventConnected) connected = true;
    }
};

// From the frame that sends 10 requests until the server has read them all.
void TenRequests(benchmark::State& state) {
    testsupport::FakeFrameServer server;
    if (!server.start()) {
        state.SkipWithError("no loopback server");
        return;
    }
    ConnectedNotify notify;
    // The client gets a plain pointer to a local object, so it must be destroyed before this
    // function returns.
    zq::ZQClient* client = zq::ZQClientFactory::createClient("127.0.0.1", server.portText().c_str(), &notify);
    if (!client || !testsupport::pumpUntil([&] { return notify.connected; })) {
        state.SkipWithError("no connection");
        return;
    }
    const std::string body = recordBody(64);
    std::size_t expected = 0;
    double worst = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // No main loop turn comes between the sends and the wait, so the time holds no frame work.
        for (int k = 0; k < 10; ++k) client->sendRequest(30100, body.data(), static_cast<int>(body.size()), false);
        // The server's count runs on over the iterations: the third one waits for 30 requests, not
        // 10.
        expected += 10;
        if (!server.waitForRequests(expected, std::chrono::seconds(5))) {
            state.SkipWithError("requests lost");
            break;
        }
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        worst = std::max(worst, s);
        // The benchmark is registered with manual time, so this value, in seconds, is the one
        // reported.
        state.SetIterationTime(s);
    }
    state.counters["worst_ms"] = worst * 1000;
    client->destroy();
    // One more turn of the main loop after destroy, while notify and the server still exist.
    eng::Director::getInstance()->mainLoop();
}

// The numbers in the frames restart with each block, so the sender and the order check must share
// this value.
constexpr int kFloodBlock = 2000;

// Random bytes do not shrink under deflate, so the frames keep their full size on the wire and in
// memory. The seed makes each body repeatable.
std::string randomBody(std::size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(rng());
    return s;
}

class CountingNotify : public ConnectedNotify {
public:
    // Both the count of frames delivered and, modulo the block size, the number expected next.
    long next = 0;
    long outOfOrder = 0;
    void onDataReceived(zq::ZQClient* c, _tagCONTEXT_HEAD* h, REQUEST* r) override {
        // Without this call connected would stay false and the wait before the flood would fail.
        ConnectedNotify::onDataReceived(c, h, r);
        // Other events, such as the connection itself, carry no frame number and must not advance
        // the count.
        if (r->id != 5000 || r->bodyLength < 4) return;
        int32_t n = 0;
        std::memcpy(&n, r->body, sizeof n);
        // After 4,000 frames the expected number is 0 again. The count does not realign after a
        // gap: if frame 5 is missing, 6 is compared with 5, and the frames after it are off by one
        // as well.
        if (n != next % kFloodBlock) ++outOfOrder;
        next = next + 1;
    }
};

// A server that floods valid frames for 2 s at a client stepping 60 frames a
// second; peak_mb is the process's peak resident memory afterwards, and
// every frame delivered must come in order.
void Flood(benchmark::State& state) {
    for (auto _ : state) {
        testsupport::FakeFrameServer server;
        if (!server.start()) {
            state.SkipWithError("no loopback server");
            return;
        }
        CountingNotify notify;
        zq::ZQClient* client = zq::ZQClientFactory::createClient("127.0.0.1", server.portText().c_str(), &notify);
        if (!client || !testsupport::pumpUntil([&] { return notify.connected && server.connectionCount() == 1; })) {
            state.SkipWithError("no connection");
            return;
        }
        // Atomic because the writer thread reads it while this thread sets it.
        std::atomic<bool> stop{false};
        std::shared_ptr<testsupport::FakeFrameServer::Peer> peer = server.lastPeer();
        // Blocks of 2,000 numbered frames of incompressible bodies (about
        // 2 MB), sent back to back: up to 192 MB within the 2 s.
        std::string block;
        for (int32_t i = 0; i < kFloodBlock; ++i) {
            // The first four bytes carry the number that CountingNotify reads back, in the byte
            // order of this machine; the random part follows it.
            std::string body(reinterpret_cast<const char*>(&i), sizeof i);
            body += randomBody(1000, static_cast<unsigned>(i));
            block += testsupport::encodeFrame(testsupport::makePush(5000, body));
        }
        // A thread of its own, because send can block when the client falls behind, and the frames
        // below must go on. The flag is read only between blocks.
        std::thread writer([&] {
            for (int k = 0; k < 96 && !stop; ++k)
                if (!peer->send(block)) break;
        });
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (std::chrono::steady_clock::now() < end) {
            eng::Director::getInstance()->mainLoop();
            // The sleep comes on top of the frame's own work, so the client steps slightly slower
            // than 60 times a second.
            std::this_thread::sleep_for(std::chrono::microseconds(16667));
        }
        // The client's socket closes under the writer, which then gives up.
        stop = true;
        client->destroy();
        // The condition is never true, so this pumps for the full 200 ms and lets the client
        // finish closing. The join has to come after it, since a writer stuck in send is freed by
        // the closed socket.
        testsupport::pumpUntil([] { return false; }, std::chrono::milliseconds(200));
        writer.join();
        state.counters["delivered"] = static_cast<double>(notify.next);
        state.counters["out_of_order"] = static_cast<double>(notify.outOfOrder);
    }
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    // Linux gives ru_maxrss in kilobytes. The figure covers the whole process, so it includes the
    // server, the prepared block and any benchmark that ran earlier.
    state.counters["peak_mb"] = static_cast<double>(ru.ru_maxrss) / 1024.0;
}
#endif

}  // namespace

// Codec and Bare take the same sizes so that their rows pair up; 0 covers the empty body, which
// both treat as a case of its own.
BENCHMARK(Codec)->Arg(0)->Arg(64)->Arg(1024)->Arg(16384);
BENCHMARK(Bare)->Arg(0)->Arg(64)->Arg(1024)->Arg(16384);
BENCHMARK(Crc32);
BENCHMARK(AesEncrypt);
BENCHMARK(AesDecrypt);
#if HUZI_BENCH_HAS_SERVERS
// Twenty rounds of ten make 200 requests over one connection.
BENCHMARK(TenRequests)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
// One iteration is enough: it lasts over two seconds by design, and the peak memory could not fall
// again for a second one.
BENCHMARK(Flood)->Unit(benchmark::kMillisecond)->Iterations(1);
#endif

BENCHMARK_MAIN();
