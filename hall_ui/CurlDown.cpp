#include "hall_ui/CurlDown.h"

#include <curl/curl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <thread>

#include "engine/FileUtils.h"
#include "engine/http/CurlGlobal.h"

double CurlDown::m_dCurrentDownloadFileLenth = 0;
long CurlDown::s_retryPauseMs = 500;
long CurlDown::s_attemptTimeoutMs = 0;

std::mutex& CurlDown::mutex() {
    static std::mutex m;
    return m;
}

CurlDown::CurlDown() = default;

CurlDown::CurlDown(std::string url, std::string folder, std::string fileName)
    : m_strFileName(std::move(fileName)), m_strTargetPath(std::move(folder)), m_strUrl(std::move(url)) {}

void CurlDown::setStopDown() {
    std::lock_guard<std::mutex> lock(mutex());
    m_bStop = true;
}

bool CurlDown::isStopped() const {
    std::lock_guard<std::mutex> lock(mutex());
    return m_bStop;
}

long CurlDown::getLocalFileLength() const {
    std::FILE* f = std::fopen(m_strTargetPath.c_str(), "rb");
    if (!f) return 0;
    std::fseek(f, 0, SEEK_END);
    const long length = std::ftell(f);
    std::fclose(f);
    return length < 0 ? 0 : length;
}

bool CurlDown::createDirectory(const char* path) {
    if (!path) return false;
    const mode_t old = umask(0);
    const int rc = mkdir(path, 0777);
    umask(old);
    if (rc == 0) return true;
    struct stat st {};
    return errno == EEXIST && stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

double CurlDown::GetDownloadFileLength(std::string& url) {
    if (url.empty()) return -1.0;
    eng::ensureCurlGlobalInit();
    CURL* curl = curl_easy_init();
    if (!curl) return 0.0;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, kProbeTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, kProbeTimeoutMs);
    double length = 0.0;
    long code = 0;
    if (curl_easy_perform(curl) == CURLE_OK && curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code) == CURLE_OK &&
        code == 200) {
        curl_off_t size = -1;
        if (curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &size) == CURLE_OK)
            length = static_cast<double>(size);
        m_dCurrentDownloadFileLenth = length;
    }
    curl_easy_cleanup(curl);
    return length;
}

// What one attempt's callbacks share.
struct CurlWriteContext {
    CurlDown* down;
    CURL* curl;
    std::FILE* file;
    long offset;
    bool checked = false;
    bool refused = false;
};

namespace {

std::size_t writeBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* ctx = static_cast<CurlWriteContext*>(user);
    if (!ctx->checked) {
        ctx->checked = true;
        long code = 0;
        curl_easy_getinfo(ctx->curl, CURLINFO_RESPONSE_CODE, &code);
        if (code == 200 && ctx->offset > 0) {
            // The server sent the whole file, not the rest: start it again.
            if (std::fflush(ctx->file) != 0 || ftruncate(fileno(ctx->file), 0) != 0) {
                ctx->refused = true;
                return 0;
            }
            std::fseek(ctx->file, 0, SEEK_SET);
        } else if (code != 200 && code != 206) {
            // An error page is not part of the file.
            ctx->refused = true;
            return 0;
        }
    }
    return std::fwrite(data, size, count, ctx->file);
}

int progress(void* user, curl_off_t, curl_off_t now, curl_off_t, curl_off_t) {
    auto* ctx = static_cast<CurlWriteContext*>(user);
    CurlDown* down = ctx ? ctx->down : nullptr;
    if (!down || CurlDown::m_dCurrentDownloadFileLenth == 0 || now == 0 || down->isStopped()) return 0;
    std::fflush(ctx->file);
    const double percent =
        static_cast<double>(down->getLocalFileLength()) / CurlDown::m_dCurrentDownloadFileLenth * 100;
    down->reportProgress(percent);
    return 0;
}

}  // namespace

void CurlDown::reportProgress(double percent) {
    if (m_pDelegate) m_pDelegate->onProgress(percent, this, m_strTargetPath);
}

bool CurlDown::download() {
    const bool exists = eng::FileUtils::getInstance()->isFileExist(m_strTargetPath);
    std::FILE* file = std::fopen(m_strTargetPath.c_str(), exists ? "ab+" : "wb");
    if (!file) return false;
    const long offset = getLocalFileLength();
    eng::ensureCurlGlobalInit();
    CURL* curl = curl_easy_init();
    if (!curl) {
        std::fclose(file);
        return false;
    }
    CurlWriteContext ctx{this, curl, file, offset};
    curl_easy_setopt(curl, CURLOPT_URL, m_strUrl.c_str());
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, s_attemptTimeoutMs > 0 ? s_attemptTimeoutMs : m_nTimeout * 1000L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, writeBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &ctx);
    curl_easy_setopt(curl, CURLOPT_RESUME_FROM_LARGE, static_cast<curl_off_t>(offset));
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, progress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &ctx);
    const CURLcode rc = curl_easy_perform(curl);
    long code = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
    std::fclose(file);
    curl_easy_cleanup(curl);
    const long have = getLocalFileLength();
    const long want = static_cast<long>(m_dCurrentDownloadFileLenth);
    if (offset > 0 && code == 200 && rc != CURLE_OK) {
        // The server ignores the range and sends the whole file: the next
        // attempt starts the file again. Any other failure (an error page
        // too) keeps the part for the next attempt to resume.
        truncateTarget();
        return false;
    }
    if (code == 416) {
        // Nothing left to send: complete when the lengths agree. A part
        // longer than the file is damaged and made again; a shorter one is
        // kept (the server has no more of it now).
        if (want <= 0 || have == want) return true;
        if (have > want) truncateTarget();
        return false;
    }
    if (rc != CURLE_OK || ctx.refused) return false;
    // Without a probed length the transfer's end is the file's end.
    if (want <= 0 || have == want) return true;
    // Short: the server ended early; the next attempt asks for the rest.
    if (have < want) return false;
    // Longer than probed: the file is not the one probed (it changed on the
    // server). Whole from one transfer it is kept as the server sent it (the
    // caller checks its digest); a part with a rest is made again.
    if (offset == 0) return true;
    truncateTarget();
    return false;
}

void CurlDown::truncateTarget() const {
    if (std::FILE* reset = std::fopen(m_strTargetPath.c_str(), "wb")) std::fclose(reset);
}

void CurlDown::dropPartOfAnotherUrl() {
    std::ifstream in(markPath());
    const std::string mark((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    eng::FileUtils* files = eng::FileUtils::getInstance();
    if (mark != m_strUrl) {
        files->removeFile(m_strTargetPath);
        files->writeFileAtomically(markPath(), m_strUrl);
    }
}

void CurlDown::downloadControler() {
    if (m_dCurrentDownloadFileLenth <= 0) {
        if (m_pDelegate) m_pDelegate->onError(kNoLength);
        return;
    }
    if (m_strFileName.empty()) {
        if (m_pDelegate) m_pDelegate->onError(kNoFileName);
        return;
    }
    if (!createDirectory(m_strTargetPath.c_str())) {
        if (m_pDelegate) m_pDelegate->onError(kFolder);
        return;
    }
    m_strTargetPath += m_strFileName;
    // A part of another package (another version or kind) is not resumed.
    dropPartOfAnotherUrl();
    for (int attempt = 1;; ++attempt) {
        const bool done = download();
        const bool stop = isStopped();
        if (done) break;
        if (stop) {
            if (m_pDelegate) m_pDelegate->onError(kStopped);
            return;
        }
        if (attempt >= kMaxAttempts) {
            if (m_pDelegate) m_pDelegate->onError(kAttemptsExhausted);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(s_retryPauseMs));
    }
    eng::FileUtils::getInstance()->removeFile(markPath());
    if (m_pDelegate) m_pDelegate->onSuccess(m_strTargetPath);
}
