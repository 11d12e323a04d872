/*
 * Runs HTTP requests one at a time on a worker thread and reports back on the main thread. send()
 * wraps the request in a response and queues a job; workerLoop() takes jobs in order, perform()
 * does the libcurl transfer, and deliver() posts the result to the scheduler, where the callback
 * runs. mutex_ guards jobs_ and stop_ while the worker lives. The response's first reference
 * travels with the job and is released by whichever path ends it: reply, stale reply or shutdown.
 */
#include "engine/http/HttpClient.h"

#include <curl/curl.h>

#include <atomic>

#include "engine/Director.h"
#include "engine/http/CurlGlobal.h"

namespace eng {

// ---- HttpRequest / HttpResponse ----

HttpRequest::~HttpRequest() {
    if (target_) target_->release();
}

HttpRequest* HttpRequest::create() {
    auto* r = new HttpRequest();
    r->autorelease();
    return r;
}

void HttpRequest::setRequestData(const char* data, std::size_t len) {
    if (data && len) data_.assign(data, data + len);
    else data_.clear();
}

void HttpRequest::setResponseCallback(Ref* target, SEL_HttpResponse selector) {
    // Retaining first keeps the object alive when the same target is set again.
    if (target) target->retain();
    if (target_) target_->release();
    target_ = target;
    selector_ = selector;
}

void HttpRequest::setResponseCallback(Callback fn) { callback_ = std::move(fn); }

HttpResponse::HttpResponse(HttpRequest* request) : request_(request) {
    if (request_) request_->retain();
}

HttpResponse::~HttpResponse() {
    if (request_) request_->release();
}

// ---- HttpClient ----

namespace {

HttpClient* s_instance = nullptr;
// Bumped for every client, so a reply queued for a destroyed client is
// recognised even when a new client reuses its address.
std::atomic<uint64_t> s_generation{0};
// Generations start at 1, so 0 matches no client and means that none is alive.
std::atomic<uint64_t> s_liveGeneration{0};

struct Sink {
    std::vector<char>* out;
    std::size_t limit;
    bool overflow = false;
};

size_t writeBody(char* ptr, size_t size, size_t nmemb, void* userdata) {
    auto* sink = static_cast<Sink*>(userdata);
    const size_t n = size * nmemb;
    // A body of exactly limit bytes is accepted: with a limit of 100 and 90 stored, 10 more fit
    // and 11 abort.
    if (sink->out->size() + n > sink->limit) {
        sink->overflow = true;
        return 0;  // aborts the transfer
    }
    sink->out->insert(sink->out->end(), ptr, ptr + n);
    return n;
}

size_t writeHeader(char* ptr, size_t size, size_t nmemb, void* userdata) {
    auto* out = static_cast<std::vector<char>*>(userdata);
    const size_t n = size * nmemb;
    // Header data that would pass 1 MiB is dropped, yet n is still returned so the transfer goes
    // on. With redirects libcurl passes the headers of every response, so they all collect here.
    if (out->size() + n <= (1u << 20)) out->insert(out->end(), ptr, ptr + n);
    return n;
}

struct Abort {
    std::mutex* mutex;
    const bool* stop;
};

// libcurl calls this on the worker during a transfer; a non-zero result aborts it, so the
// destructor's join need not wait for the download to finish.
int onProgress(void* p, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* a = static_cast<Abort*>(p);
    std::lock_guard<std::mutex> lock(*a->mutex);
    return *a->stop ? 1 : 0;
}

}  // namespace

HttpClient* HttpClient::getInstance() {
    if (!s_instance) s_instance = new HttpClient();
    return s_instance;
}

void HttpClient::destroyInstance() {
    delete s_instance;
    s_instance = nullptr;
}

HttpClient::HttpClient() : generation_(++s_generation) {
    ensureCurlGlobalInit();
    s_liveGeneration = generation_;
}

HttpClient::~HttpClient() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Set under the lock so that the worker cannot miss it between testing its wait condition
        // and going to sleep.
        stop_ = true;
    }
    cv_.notify_all();
    if (worker_.joinable()) worker_.join();
    s_liveGeneration = 0;
    // Jobs never started: their responses are released here; replies already
    // queued for the main thread release theirs when they run.
    for (auto& job : jobs_) job.response->release();
    jobs_.clear();
}

bool HttpClient::stopping() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return stop_;
}

void HttpClient::sendGet(const std::string& url, const std::string& tag, Ref* target, SEL_HttpResponse selector,
                         void* userData) {
    HttpRequest* request = new HttpRequest();
    request->setUrl(url);
    request->setRequestType(HttpRequest::Type::GET);
    request->setTag(tag);
    request->setUserData(userData);
    request->setResponseCallback(target, selector);
    send(request);
    request->release();
}

void HttpClient::send(HttpRequest* request) {
    if (!request) return;
    auto* response = new HttpResponse(request);  // retains the request
    ++pending_;
    const HttpRequest::Type type = request->getRequestType();
    // Bad input is reported through deliver() too, so the caller gets a callback as with a
    // finished transfer.
    if (request->getUrl().empty() || type == HttpRequest::Type::UNKNOWN) {
        Result r;
        r.error = request->getUrl().empty() ? "no URL given" : "unknown request type";
        deliver(response, std::move(r));
        return;
    }
    // The worker reads the job, not the request, so everything perform() needs is gathered here on
    // the caller's thread.
    Job job{response,   request->getUrl(), type,        request->getRequestData(), request->getHeaders(),
            connectMs_, readMs_,           maxResponse_};
    {
        std::lock_guard<std::mutex> lock(mutex_);
        jobs_.push_back(std::move(job));
        if (!worker_.joinable()) worker_ = std::thread(&HttpClient::workerLoop, this);
    }
    cv_.notify_one();
}

void HttpClient::workerLoop() {
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            cv_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
            // Stop is tested before the queue is touched, so jobs still waiting are left to the
            // destructor.
            if (stop_) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        // Runs without the lock, because onProgress() and stopping() take the same non-recursive
        // mutex; holding it here would deadlock and also block send().
        Result r = perform(job);
        if (stopping()) {
            // The destructor cannot reach this job any more; hand the
            // response back to the main thread to be released there.
            HttpResponse* resp = job.response;
            Director::getInstance()->getScheduler()->performFunctionInMainThread([resp] { resp->release(); });
            return;
        }
        deliver(job.response, std::move(r));
    }
}

HttpClient::Result HttpClient::perform(const Job& job) {
    Result r;
    CURL* curl = curl_easy_init();
    if (!curl) {
        r.error = "cannot create a transfer handle";
        return r;
    }
    char errbuf[CURL_ERROR_SIZE] = {0};
    Sink sink{&r.data, job.maxResponse};
    Abort abort{&mutex_, &stop_};
    struct curl_slist* headers = nullptr;
    for (const auto& h : job.headers) headers = curl_slist_append(headers, h.c_str());

    curl_easy_setopt(curl, CURLOPT_URL, job.url.c_str());
    // Keeps libcurl from using signals for timeouts, which matters in a multi-threaded program.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errbuf);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, job.connectMs);
    // Limits the whole transfer, connecting included, not the pause between two reads.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, job.readMs);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, writeBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, writeHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &r.header);
    // Without this libcurl would never call onProgress().
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &abort);
    if (headers) curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    switch (job.type) {
    case HttpRequest::Type::POST: curl_easy_setopt(curl, CURLOPT_POST, 1L); break;
    case HttpRequest::Type::PUT: curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, "PUT"); break;
    case HttpRequest::Type::DELETE: curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, "DELETE"); break;
    default: curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L); break;
    }
    if (job.type == HttpRequest::Type::POST || job.type == HttpRequest::Type::PUT) {
        // An empty body still needs a valid pointer.
        static const char kEmpty[1] = {0};
        // libcurl does not copy this buffer, so job.body must stay unchanged until the transfer
        // ends. The explicit size lets the body contain zero bytes.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, job.body.empty() ? kEmpty : job.body.data());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(job.body.size()));
    }

    const CURLcode rc = curl_easy_perform(curl);
    long code = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
    r.code = code;
    if (rc == CURLE_OK) {
        // A 404 counts as a completed transfer: transferOk is true, error says HTTP status 404,
        // and deliver() reports it as not succeeded.
        r.transferOk = true;
        if (code < 200 || code > 299) r.error = "HTTP status " + std::to_string(code);
    } else if (sink.overflow) {
        r.error = "response larger than " + std::to_string(job.maxResponse) + " bytes";
    } else {
        r.error = errbuf[0] ? errbuf : curl_easy_strerror(rc);
    }
    if (headers) curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return r;
}

void HttpClient::deliver(HttpResponse* response, Result result) {
    const uint64_t gen = generation_;
    Director::getInstance()->getScheduler()->performFunctionInMainThread(
        [this, gen, response, result = std::move(result)]() mutable {
            // The client may be gone by now, so this is only compared until live is known.
            // Example: client 1 is destroyed and client 2 gets the same address; the reply carries
            // 1, the live generation is 2, and the callback is skipped.
            const bool live = s_liveGeneration == gen && s_instance == this;
            if (live) {
                --pending_;
                response->setSucceed(result.transferOk && result.code >= 200 && result.code <= 299);
                response->setResponseCode(result.code);
                response->setResponseData(std::move(result.data));
                response->setResponseHeader(std::move(result.header));
                response->setErrorBuffer(std::move(result.error));
                HttpRequest* req = response->getHttpRequest();
                // A target with a selector takes precedence over a function callback. A handler
                // that keeps the response must retain it, since it is released right after.
                if (req->getTarget() && req->getSelector()) (req->getTarget()->*req->getSelector())(this, response);
                else if (req->getCallback()) req->getCallback()(this, response);
            }
            response->release();
        });
}

}  // namespace eng
