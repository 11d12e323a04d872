// The sharing kit: shares texts, pictures and links to chat and social
// platforms. Headless stand-in: shares are recorded and their results are
// fired by tests (from any thread); handlers run on the main thread at the
// next frame.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace eng {

using ShareDict = std::map<std::string, std::string>;

enum SharePlatform { kShareSinaWeibo = 1, kShareSMS = 19, kShareWeChatSession = 22, kShareWeChatMoments = 23 };
enum ShareState { kShareBegin = 0, kShareSuccess = 1, kShareFail = 2, kShareCancel = 3 };

// (state, platform, share information, error)
using ShareResultHandler = std::function<void(int, int, const ShareDict&, const ShareDict&)>;

class ShareKit {
public:
    struct Share {
        unsigned id;
        int platform;
        ShareDict content;
        bool answered;
    };

    static ShareKit* getInstance();

    void open(const std::string& appKey, bool debug);
    void close();
    bool isOpen() const;
    std::string appKey() const;
    void setPlatformConfig(int platform, const ShareDict& config);
    ShareDict platformConfig(int platform) const;

    // Records the share and returns its id. While the kit is not open the
    // share fails: the handler gets kShareFail at the next frame.
    unsigned shareContent(int platform, const ShareDict& content, ShareResultHandler handler);

    std::vector<Share> shares() const;
    // Reports the result of a share (id 0: the latest one not yet answered).
    // False when there is no such share. Begin states leave the share open.
    bool fireShareResult(int state, unsigned id = 0, const ShareDict& error = ShareDict());

    // Closes the kit and forgets configuration and shares (handlers of
    // results already fired still run).
    void reset();

private:
    ShareKit() = default;
    struct Pending {
        Share share;
        ShareResultHandler handler;
    };
    static void post(ShareResultHandler handler, int state, int platform, ShareDict info, ShareDict error);

    mutable std::mutex mutex_;
    bool open_ = false;
    bool debug_ = false;
    std::string appKey_;
    std::map<int, ShareDict> config_;
    std::vector<Pending> shares_;
    unsigned nextId_ = 1;
};

}  // namespace eng
