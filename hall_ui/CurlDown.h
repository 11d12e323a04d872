// Resumable download of one file over HTTP into a folder, on the calling
// (worker) thread: time-limited attempts that each resume from the bytes on
// disk, with progress, success or an error code reported to a delegate.
#pragma once

#include <mutex>
#include <string>

#include "engine/Ref.h"

class CurlDown;

class CurlDownDelegate {
public:
    virtual ~CurlDownDelegate() = default;
    // All three run on the download's worker thread.
    virtual void onError(int /*CurlDown::ErrorCode*/ code) { (void)code; }
    virtual void onProgress(double percent, void* downloader, std::string path) {
        (void)percent;
        (void)downloader;
        (void)path;
    }
    virtual void onSuccess(std::string path) { (void)path; }
};

class CurlDown : public eng::Ref {
public:
    enum ErrorCode {
        kStopped = 4,
        kNoLength = 5,
        kNoFileName = 6,
        kAttemptsExhausted = 7,
        kFolder = 8,
    };
    static constexpr int kMaxAttempts = 250;
    static constexpr int kAttemptTimeout = 30;
    // The existence probe waits at most this long, so that a silent server
    // cannot hold the main thread.
    static constexpr long kProbeTimeoutMs = 5000;

    CurlDown();
    CurlDown(std::string url, std::string folder, std::string fileName);
    ~CurlDown() override = default;

    void setDelegate(CurlDownDelegate* delegate) { m_pDelegate = delegate; }
    void setStopDown();
    bool isStopped() const;
    static void setDownloadFileLenth(double length) { m_dCurrentDownloadFileLenth = length; }
    static double getDownloadFileLength() { return m_dCurrentDownloadFileLenth; }
    long getLocalFileLength() const;
    // One folder (parents are not made), mode 0777; true when it exists.
    static bool createDirectory(const char* path);
    // HEAD request: -1 for an empty URL, 0 when the request fails or the
    // status is not 200, else the length the server reports (-1 without one),
    // which becomes the total length of the next download.
    static double GetDownloadFileLength(std::string& url);
    // Tests: the pause between failed attempts and an attempt's time-out.
    static void setRetryPauseMs(long ms) { s_retryPauseMs = ms; }
    static void setAttemptTimeoutMs(long ms) { s_attemptTimeoutMs = ms; }

    // One attempt; true when the file is complete.
    bool download();
    // The whole download with its retries; reports exactly once.
    void downloadControler();

    const std::string& getTargetPath() const { return m_strTargetPath; }
    // Tells the delegate the share of the file on disk.
    void reportProgress(double percent);

    static double m_dCurrentDownloadFileLenth;

private:
    // The version mark beside a partial file: the URL it belongs to.
    std::string markPath() const { return m_strTargetPath + ".url"; }
    void dropPartOfAnotherUrl();
    // Empties the target file: the next attempt starts from its first byte.
    void truncateTarget() const;
    friend struct CurlWriteContext;

    std::string m_strFileName;
    bool m_bStop = false;
    std::string m_strTargetPath;
    std::string m_strUrl;
    int m_nTimeout = kAttemptTimeout;
    CurlDownDelegate* m_pDelegate = nullptr;

    static std::mutex& mutex();
    static long s_retryPauseMs;
    static long s_attemptTimeoutMs;
};
