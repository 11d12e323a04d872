/*
 * Runs the HTTP client against a server inside the test process and checks what reaches the reply
 * handlers. A request is built, given a callback and sent; the reply is delivered on the test's
 * own thread while the main loop is pumped, and Receiver copies it into a Reply that can be read
 * afterwards. The client takes its own references, so tests release a request right after sending
 * it. A stalling handler, controlled through a mutex, a condition variable and two shared fields,
 * gives the time-out and abort tests a transfer that does not finish by itself in time.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "engine/Director.h"
#include "engine/http/HttpClient.h"
#include "engine/http/UrlEscape.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/MainLoopPump.h"
#include "tests/support/RefusedPort.h"

namespace {

using eng::HttpClient;
using eng::HttpRequest;
using eng::HttpResponse;

// The code starts at -1 so that a reply that never came differs from a failed connection, which
// reports 0.
struct Reply {
    bool called = false;
    bool succeed = false;
    long code = -1;
    std::string body;
    std::string error;
    std::string tag;
    void* userData = nullptr;
    std::thread::id thread;
};

// A reply handler object, as the callers of the HTTP client are.
class Receiver : public eng::Ref {
public:
    Reply reply;
    void onReply(HttpClient*, HttpResponse* r) {
        // Everything is copied here because the response and its request are released after the
        // callback; only these copies outlast it.
        reply.called = true;
        reply.succeed = r->isSucceed();
        reply.code = r->getResponseCode();
        reply.body.assign(r->getResponseData()->begin(), r->getResponseData()->end());
        reply.error = r->getErrorBuffer();
        reply.tag = r->getHttpRequest()->getTag();
        reply.userData = r->getHttpRequest()->getUserData();
        reply.thread = std::this_thread::get_id();
    }
};

class HttpClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto& s = server_.server();
        s.Get("/hello", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content("hello " + req.get_param_value("name"), "text/plain");
        });
        s.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
            res.status = 201;
            // Joins header and body, so one comparison shows that both arrived: X-Test "yes" and
            // body "b" give "yes:b".
            res.set_content(req.get_header_value("X-Test") + ":" + req.body, "text/plain");
        });
        s.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("no such page", "text/plain");
        });
        s.Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
            std::unique_lock<std::mutex> lock(stallMutex_);
            // Runs on a server thread. The count and the notification tell a waiting test that the
            // request has arrived; the wait below gives up the mutex, so the test can look at the
            // count.
            ++stalled_;
            stallCv_.notify_all();
            // Until the test ends (bounded): far longer than any time out the
            // tests set or wait for.
            stallCv_.wait_for(lock, std::chrono::seconds(120), [this] { return released_; });
            res.set_content("late", "text/plain");
        });
        // The handlers are registered before the server starts. Without a server no test makes
        // sense, hence the assertion.
        ASSERT_TRUE(server_.start());
        client()->setTimeoutForConnect(10);
        client()->setTimeoutForRead(15);
    }
    void TearDown() override {
        {
            // The flag is changed under the mutex, so a handler about to wait cannot miss it. It
            // then returns at once instead of sitting out its 120 seconds.
            std::lock_guard<std::mutex> lock(stallMutex_);
            released_ = true;
        }
        stallCv_.notify_all();
        // The client goes while the server is still alive; the main loop then runs once more to
        // let go of what is left.
        HttpClient::destroyInstance();
        eng::Director::getInstance()->mainLoop();  // releases what the client handed back
    }
    static HttpClient* client() { return HttpClient::getInstance(); }

    // Sends a request with the receiver as target and waits for its reply.
    Reply run(HttpRequest* req, std::chrono::milliseconds limit = std::chrono::milliseconds(5000)) {
        // The receiver has one reference from new and a second from the request, so it outlives
        // the request and is released by hand after its reply has been copied.
        auto* rcv = new Receiver;
        req->setResponseCallback(rcv, httpresponse_selector(Receiver::onReply));
        client()->send(req);
        // Gives up the caller's reference, so the client alone keeps the request alive. Callers
        // must not touch req after run().
        req->release();
        // An expectation does not leave the function: if the limit passes, the test is marked
        // failed and the returned reply has called still false.
        EXPECT_TRUE(testsupport::pumpUntil([rcv] { return rcv->reply.called; }, limit));
        Reply r = rcv->reply;
        rcv->release();
        return r;
    }

    testsupport::LocalHttpServer server_;
    std::mutex stallMutex_;
    std::condition_variable stallCv_;
    bool released_ = false;
    int stalled_ = 0;  // requests that reached the stalling handler
};

TEST_F(HttpClientTest, GetReachesItsHandlerOnTheMainThreadWithBodyAndStatus) {
    auto* req = new HttpRequest;
    req->setUrl(server_.url("/hello?name=huzi"));
    req->setRequestType(HttpRequest::Type::GET);
    req->setTag("requestCHECKVERSION");
    // Only the address matters: the pointer must come back unchanged, and nothing reads through
    // it.
    int marker = 0;
    req->setUserData(&marker);
    Reply r = run(req);
    EXPECT_TRUE(r.succeed);
    EXPECT_EQ(r.code, 200);
    EXPECT_EQ(r.body, "hello huzi");
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(r.tag, "requestCHECKVERSION");
    EXPECT_EQ(r.userData, &marker);
    // The handlers above run on server threads, but the reply must arrive on the thread that pumps
    // the main loop.
    EXPECT_EQ(r.thread, std::this_thread::get_id());
    EXPECT_EQ(client()->pendingCount(), 0u);
}

TEST_F(HttpClientTest, PostCarriesBodyAndHeaders) {
    auto* req = new HttpRequest;
    req->setUrl(server_.url("/echo"));
    req->setRequestType(HttpRequest::Type::POST);
    const std::string body = "&action=submit_message&msg=%E5%A5%BD";
    // The length is passed along with the pointer, and the body must arrive byte for byte: the
    // percent escapes are neither decoded nor escaped again.
    req->setRequestData(body.data(), body.size());
    req->setHeaders({"X-Test: yes", "Content-Type: application/x-www-form-urlencoded"});
    Reply r = run(req);
    EXPECT_TRUE(r.succeed);
    // Any 2xx status counts as success, not just 200.
    EXPECT_EQ(r.code, 201);
    EXPECT_EQ(r.body, "yes:" + body);
}

TEST_F(HttpClientTest, FailuresAreReportedAsUnsuccessfulResponses) {
    // A status outside 2xx: the transfer worked, the request did not.
    auto* req = new HttpRequest;
    req->setUrl(server_.url("/missing"));
    req->setRequestType(HttpRequest::Type::GET);
    Reply r = run(req);
    EXPECT_FALSE(r.succeed);
    EXPECT_EQ(r.code, 404);
    // The body of an error page is still handed over, and the error text names the status.
    EXPECT_EQ(r.body, "no such page");
    EXPECT_NE(r.error.find("404"), std::string::npos);

    // A port that refuses connections.
    testsupport::RefusedPort refused;
    ASSERT_GT(refused.port(), 0);
    req = new HttpRequest;
    req->setUrl("http://127.0.0.1:" + std::to_string(refused.port()) + "/hello");
    req->setRequestType(HttpRequest::Type::GET);
    r = run(req);
    EXPECT_FALSE(r.succeed);
    // No status line was ever received, so the code is 0 and the error text carries the reason.
    EXPECT_EQ(r.code, 0);
    EXPECT_FALSE(r.error.empty());

    // No URL: fails without a transfer, still at a frame.
    req = new HttpRequest;
    req->setRequestType(HttpRequest::Type::GET);
    // The failure still comes through the callback during the pump, not from inside send(), so
    // callers have one path for all outcomes.
    r = run(req);
    EXPECT_FALSE(r.succeed);
    EXPECT_FALSE(r.error.empty());
}

TEST_F(HttpClientTest, ReadTimeOutEndsAStalledRequestAndLaterRequestsStillRun) {
    client()->setTimeoutForReadMs(200);
    auto* req = new HttpRequest;
    req->setUrl(server_.url("/stall"));
    req->setRequestType(HttpRequest::Type::GET);
    // The stall outlasts the bound by far: only the time out ends it within.
    const auto start = std::chrono::steady_clock::now();
    // The handler holds the request for up to 120 seconds and the pump waits 30, so a reply within
    // the limit can only come from the 200 ms bound.
    Reply r = run(req, std::chrono::milliseconds(30000));
    EXPECT_TRUE(r.called);
    EXPECT_FALSE(r.succeed);
    EXPECT_FALSE(r.error.empty());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));

    // The time out is changed on the live client and applies to the requests that follow. The next
    // one succeeds, so the stalled transfer has not blocked the queue.
    client()->setTimeoutForReadMs(5000);
    req = new HttpRequest;
    req->setUrl(server_.url("/hello?name=again"));
    req->setRequestType(HttpRequest::Type::GET);
    r = run(req);
    EXPECT_TRUE(r.succeed);
    EXPECT_EQ(r.body, "hello again");
}

TEST_F(HttpClientTest, RequestAndTargetAreRetainedUntilTheReplyAndRepliesKeepTheirOrder) {
    auto* rcv = new Receiver;
    std::vector<std::string> order;
    std::vector<HttpRequest*> reqs;
    for (int i = 0; i < 3; ++i) {
        auto* req = new HttpRequest;
        req->setUrl(server_.url("/hello?name=" + std::to_string(i)));
        req->setRequestType(HttpRequest::Type::GET);
        // This form takes a function instead of a target and selector. It holds a reference to
        // order, which is good because the replies are pumped before the test returns.
        req->setResponseCallback([&order](HttpClient*, HttpResponse* resp) {
            order.emplace_back(resp->getResponseData()->begin(), resp->getResponseData()->end());
        });
        client()->send(req);
        reqs.push_back(req);
    }
    auto* last = new HttpRequest;
    last->setUrl(server_.url("/hello?name=last"));
    last->setRequestType(HttpRequest::Type::GET);
    last->setResponseCallback(rcv, httpresponse_selector(Receiver::onReply));
    // One reference from new and one held by the request as its target.
    EXPECT_EQ(rcv->getReferenceCount(), 2u);
    client()->send(last);
    last->release();
    for (auto* r : reqs) r->release();
    // Replies are handled only when the main loop runs, and it has not run yet, so all four still
    // count even if some transfers have finished.
    EXPECT_EQ(client()->pendingCount(), 4u);

    // Waiting for the last reply is enough: replies come in the order of sending, so the other
    // three have been handled by then.
    ASSERT_TRUE(testsupport::pumpUntil([rcv] { return rcv->reply.called; }));
    EXPECT_EQ(order, (std::vector<std::string>{"hello 0", "hello 1", "hello 2"}));
    EXPECT_EQ(rcv->reply.body, "hello last");
    // The request went with its response, and with it the reference on the target.
    EXPECT_EQ(rcv->getReferenceCount(), 1u);
    rcv->release();
}

TEST_F(HttpClientTest, DestroyingTheClientDropsRepliesNotYetHandled) {
    // A read time out far above the bound below: only the abort ends the
    // transfer within it.
    client()->setTimeoutForReadMs(90000);
    auto* rcv = new Receiver;
    auto* req = new HttpRequest;
    req->setUrl(server_.url("/stall"));
    req->setRequestType(HttpRequest::Type::GET);
    req->setResponseCallback(rcv, httpresponse_selector(Receiver::onReply));
    client()->send(req);
    req->release();
    {
        // The transfer is under way: the server holds the request.
        std::unique_lock<std::mutex> lock(stallMutex_);
        // Waiting for the arrival makes sure the abort hits a running transfer and not a request
        // still in the queue.
        ASSERT_TRUE(stallCv_.wait_for(lock, std::chrono::seconds(30), [this] { return stalled_ > 0; }));
    }
    const auto start = std::chrono::steady_clock::now();
    HttpClient::destroyInstance();  // aborts the stalled transfer
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    // A few frames give a wrongly kept reply the chance to show up before its absence is checked.
    for (int i = 0; i < 3; ++i) eng::Director::getInstance()->mainLoop();
    EXPECT_FALSE(rcv->reply.called);
    // The dropped request has released its target although the callback never ran.
    EXPECT_EQ(rcv->getReferenceCount(), 1u);
    rcv->release();
}

TEST(UrlEscape, EscapesEverythingButUnreservedCharacters) {
    // Letters, digits and - . _ ~ pass through; any other byte becomes % and two upper-case hex
    // digits. The slash is byte 2F and gives %2F, and a three-byte character gives three escapes.
    // The last input has an explicit length so that its zero byte counts.
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"aZ09-._~", "aZ09-._~"},
        {"x y", "x%20y"},
        {"1/2", "1%2F2"},
        {"a&b=c?d#", "a%26b%3Dc%3Fd%23"},
        {"\xE5\xA5\xBD", "%E5%A5%BD"},
        {std::string("a\0b", 3), "a%00b"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(eng::urlEscape(c.first), c.second);
        EXPECT_EQ(eng::urlUnescape(c.second), c.first);
    }
}

}  // namespace
