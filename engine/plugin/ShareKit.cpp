/*
 * Keeps the list of shares with their handlers and reports results to them. shareContent adds an
 * entry, and fireShareResult later finds it, marks it answered and hands copies of its data to
 * post, which queues the handler for the main thread. One mutex guards all state and is released
 * before anything is posted.
 */
#include "engine/plugin/ShareKit.h"

#include "engine/Director.h"

namespace eng {

ShareKit* ShareKit::getInstance() {
    static ShareKit* instance = new ShareKit();
    return instance;
}

void ShareKit::open(const std::string& appKey, bool debug) {
    std::lock_guard<std::mutex> lock(mutex_);
    open_ = true;
    debug_ = debug;
    appKey_ = appKey;
}

void ShareKit::close() {
    std::lock_guard<std::mutex> lock(mutex_);
    open_ = false;
}

bool ShareKit::isOpen() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return open_;
}

std::string ShareKit::appKey() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return appKey_;
}

void ShareKit::setPlatformConfig(int platform, const ShareDict& config) {
    std::lock_guard<std::mutex> lock(mutex_);
    config_[platform] = config;
}

ShareDict ShareKit::platformConfig(int platform) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = config_.find(platform);
    // Looked up with find, so asking about an unconfigured platform adds no entry.
    return it == config_.end() ? ShareDict() : it->second;
}

void ShareKit::post(ShareResultHandler handler, int state, int platform, ShareDict info, ShareDict error) {
    if (!handler) return;
    Director::getInstance()->getScheduler()->performFunctionInMainThread(
        [handler, state, platform, info = std::move(info), error = std::move(error)] {
            handler(state, platform, info, error);
        });
}

unsigned ShareKit::shareContent(int platform, const ShareDict& content, ShareResultHandler handler) {
    std::unique_lock<std::mutex> lock(mutex_);
    const unsigned id = nextId_++;
    const bool open = open_;
    // A share made while closed is stored as already answered, so fireShareResult skips it and its
    // handler is not told twice.
    shares_.push_back(Pending{Share{id, platform, content, !open}, handler});
    lock.unlock();
    if (!open) post(std::move(handler), kShareFail, platform, content, {{"error_msg", "share kit not open"}});
    return id;
}

std::vector<ShareKit::Share> ShareKit::shares() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<Share> out;
    for (const auto& p : shares_) out.push_back(p.share);
    return out;
}

bool ShareKit::fireShareResult(int state, unsigned id, const ShareDict& error) {
    std::unique_lock<std::mutex> lock(mutex_);
    Pending* target = nullptr;
    for (auto it = shares_.rbegin(); it != shares_.rend(); ++it) {
        // Searches from the newest entry. With shares 1, 2 and 3 where 3 is answered, id 0 picks 2
        // and id 3 finds nothing.
        if (it->share.answered) continue;
        if (id == 0 || it->share.id == id) {
            target = &*it;
            break;
        }
    }
    if (!target) return false;
    if (state != kShareBegin) target->share.answered = true;
    // Copied before unlocking, because target points into shares_ and another thread's
    // shareContent may reallocate it.
    ShareResultHandler handler = target->handler;
    const int platform = target->share.platform;
    ShareDict info = target->share.content;
    lock.unlock();
    post(std::move(handler), state, platform, std::move(info), error);
    return true;
}

void ShareKit::reset() {
    std::lock_guard<std::mutex> lock(mutex_);
    open_ = false;
    debug_ = false;
    appKey_.clear();
    config_.clear();
    shares_.clear();
    // Ids start at 1 because 0 means the latest share; after a reset, earlier ids are given out
    // again.
    nextId_ = 1;
}

}  // namespace eng
