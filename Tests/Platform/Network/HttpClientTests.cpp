/*
 * Tests the HTTP client and its body decoder end to end against local servers: a loopback backend
 * with injectable route faults, raw QTcpServer sockets, and a canned-reply server defined here.
 * Most calls go through sendAndWait, which records how many times the completion ran, on which
 * thread and with what result, while the event loop spins until the first delivery. The tests
 * check that a call ends exactly once with a response or a coded error, that requests leave as
 * given, that redirects keep credentials on one origin, and that gzip and deflate bodies are
 * unpacked within the size limit.
 */
#include "EventLoop.h"
#include "LoopbackBackend.h"
#include "Network/BodyDecoder.h"
#include "Network/HttpClient.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <gtest/gtest.h>

#include <map>
#include <optional>

#include <zlib.h>

namespace {

// Shared between the test and the completion so the completion can still write after sendAndWait
// returns; calls counts deliveries, so a second, late delivery shows as 2 instead of silently
// replacing the result.
struct Outcome {
    std::optional<Result<HttpResponse>> result;
    int calls = 0;
    bool onMainThread = true;
};

// Returns once the first completion has run or waitMs has passed; the shared pointer keeps the
// Outcome alive for any later delivery, which the tests then catch through calls.
std::shared_ptr<Outcome> sendAndWait(HttpClient& client, HttpRequest request, int waitMs = 5000) {
    auto outcome = std::make_shared<Outcome>();
    client.send(std::move(request), [outcome](Result<HttpResponse> r) {
        outcome->calls++;
        // Lets the tests require that completions come back on the application's main thread.
        outcome->onMainThread = QThread::currentThread() == qApp->thread();
        outcome->result = std::move(r);
    });
    // The wait's own outcome is not checked here; callers detect a missing delivery through an
    // empty result.
    waitUntil([&] { return outcome->calls > 0; }, waitMs);
    return outcome;
}

}  // namespace

TEST(HttpClient, EveryCallEndsOnceWithAResponseOrAnError) {
    LoopbackBackend backend;
    HttpClient client;
    // Caps each request's timeout at 0.4 so the case delayed by 3000 ends in timedOut well before
    // the delayed reply comes.
    client.setTimeoutCap(0.4);

    // Listening and then closing leaves a local port that nothing listens on, so connecting there
    // is refused.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const std::string refusedUrl = "http://127.0.0.1:" + std::to_string(closed.serverPort()) + "/x";
    closed.close();

    struct Case {
        const char* name;
        std::string url;
        RouteFault fault;
        int status;      // expected status when a response arrives
        int errorCode;   // expected error code otherwise (0: a response is expected)
    };
    // As the case names show, a fault of {0, "", 0, true} drops the connection and {200, "{}",
    // 3000} delays the answer; error statuses like 500 and 401 are still responses, and only
    // transport failures and unsendable addresses give error codes, ftp as unsupportedURL and file
    // or non-URLs as badURL.
    const std::vector<Case> cases = {
        {"plain 200", backend.url("/config"), {}, 200, 0},
        {"500 is a response", backend.url("/config"), RouteFault{500, R"({"detail":"boom"})"}, 500, 0},
        {"401 is a response", backend.url("/config"), RouteFault{401, R"({"detail":"no"})"}, 401, 0},
        {"dropped connection", backend.url("/config"), RouteFault{0, "", 0, true}, 0, HttpClient::networkConnectionLost},
        {"slower than the timeout", backend.url("/config"), RouteFault{200, "{}", 3000}, 0, HttpClient::timedOut},
        {"refused", refusedUrl, {}, 0, HttpClient::cannotConnectToHost},
        {"ftp is not sent", "ftp://127.0.0.1/file", {}, 0, HttpClient::unsupportedURL},
        {"file is not sent", "file:///etc/passwd", {}, 0, HttpClient::badURL},
        {"not a URL", "chat endpoint", {}, 0, HttpClient::badURL},
        {"empty address", "", {}, 0, HttpClient::badURL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing first keeps one case's fault from leaking into the next; an empty RouteFault
        // then leaves the route answering normally with 200.
        backend.clearFaults();
        backend.setFault("/config", c.fault);
        auto outcome = sendAndWait(client, HttpRequest::get(c.url));
        ASSERT_TRUE(outcome->result.has_value());
        EXPECT_TRUE(outcome->onMainThread);
        if (c.errorCode == 0) {
            ASSERT_TRUE(outcome->result->ok()) << outcome->result->error().message;
            EXPECT_EQ(outcome->result->value().statusCode, c.status);
        } else {
            ASSERT_FALSE(outcome->result->ok());
            EXPECT_EQ(outcome->result->error().domain, HttpClient::errorDomain);
            EXPECT_EQ(outcome->result->error().code, c.errorCode) << outcome->result->error().message;
        }
        // Exactly once: nothing arrives later (a timed-out reply aborts, a drop stays dropped).
        waitUntil([] { return false; }, 100);
        EXPECT_EQ(outcome->calls, 1);
    }
    // Only the requests with an http address reached the server.
    for (const auto& r : backend.requests()) EXPECT_EQ(r.path, "/config");
}

// The backend speaks plain HTTP, so a TLS handshake on its port cannot complete; the test only
// requires that the call fails instead of yielding a response.
TEST(HttpClient, HttpsIsVerifiedAndFailsAgainstAPlainServer) {
    LoopbackBackend backend;
    HttpClient client;
    client.setTimeoutCap(2);
    auto outcome = sendAndWait(client, HttpRequest::get("https://127.0.0.1:" + std::to_string(backend.port()) + "/config"));
    ASSERT_TRUE(outcome->result.has_value());
    EXPECT_FALSE(outcome->result->ok());
}

TEST(HttpClient, SendsMethodHeadersInOrderAndBodyAsGiven) {
    // A raw socket sees the request exactly as it went out.
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    QByteArray received;
    // Bytes are gathered across readyRead signals because a request may arrive in several pieces;
    // the reply is written only once the end of the head and the whole body have been seen.
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        QTcpSocket* socket = server.nextPendingConnection();
        QObject::connect(socket, &QTcpSocket::readyRead, [&, socket] {
            received += socket->readAll();
            if (received.contains("\r\n\r\n") && received.endsWith("{\"a\":1}")) {
                // Content-Length 7 covers the quoted string "fine" plus the trailing newline.
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 7\r\n\r\n\"fine\"\n");
                socket->flush();
            }
        });
    });
    HttpClient client;
    const std::string url = "http://127.0.0.1:" + std::to_string(server.serverPort()) + "/chat";
    // The headers are given in reverse alphabetical order, so a client that sorted them by name
    // would fail the index checks below.
    auto outcome = sendAndWait(client, HttpRequest::post(url, {{"X-Device-Id", "dev-1"}, {"Content-Type", "application/json"},
                                                              {"Authorization", "Bearer t0k"}},
                                                         R"({"a":1})"));
    ASSERT_TRUE(outcome->result.has_value());
    ASSERT_TRUE(outcome->result->ok()) << outcome->result->error().message;
    EXPECT_TRUE(received.startsWith("POST /chat HTTP/1.1\r\n"));
    const auto device = received.indexOf("X-Device-Id: dev-1\r\n");
    const auto type = received.indexOf("Content-Type: application/json\r\n");
    const auto auth = received.indexOf("Authorization: Bearer t0k\r\n");
    // Only device is checked against -1; because it must precede type and type must precede auth,
    // the strict comparisons also prove the other two were found.
    ASSERT_GE(device, 0);
    EXPECT_LT(device, type);
    EXPECT_LT(type, auth);
    // A JSON fragment is a valid body.
    auto json = outcome->result->value().json();
    ASSERT_TRUE(json.ok());
    EXPECT_EQ(json.value(), Json("fine"));
}

// A body may be any JSON value, not only an object or array; an empty body parses only under 204,
// where it reads as null, and every other unparseable body fails with cannotParseResponse.
TEST(HttpClient, BodiesAreReadAsJsonFragmentsOrFailClearly) {
    struct Case {
        int status;
        std::string body;
        bool ok;
        Json value;
    };
    for (const auto& c : std::vector<Case>{{200, "5", true, Json(5)},
                                            {200, R"({"k":[1]})", true, Json{{"k", {1}}}},
                                            {200, "", false, {}},
                                            {204, "", true, Json(nullptr)},
                                            {200, "<html>", false, {}}}) {
        SCOPED_TRACE(c.body);
        // Built directly from status, headers and body, with no network involved.
        HttpResponse r{c.status, {}, c.body};
        auto json = r.json();
        ASSERT_EQ(json.ok(), c.ok);
        if (c.ok) EXPECT_EQ(json.value(), c.value);
        else EXPECT_EQ(json.error().code, HttpClient::cannotParseResponse);
    }
}

// The route answers after a 300 delay, so the handle is disposed while the request is in flight,
// and the 600 wait gives the delayed reply time to arrive and be dropped.
TEST(HttpClient, CancelledCallsDeliverNothing) {
    LoopbackBackend backend;
    backend.setFault("/config", RouteFault{200, "{}", 300});
    HttpClient client;
    int calls = 0;
    auto handle = client.send(HttpRequest::get(backend.url("/config")), [&](Result<HttpResponse>) { calls++; });
    // Waiting until the backend has logged the request makes sure disposal cancels a call already
    // on the wire, not one that was never sent.
    waitUntil([&] { return !backend.requests().empty(); }, 2000);
    handle.dispose();
    waitUntil([] { return false; }, 600);
    EXPECT_EQ(calls, 0);
}

TEST(HttpClient, AHandleKeptAfterTheCallEndsNoLongerHoldsItsCompletion) {
    // Callers keep the handle next to what the completion holds (often themselves): a handle
    // that kept a delivered completion would keep both alive for good.
    LoopbackBackend backend;
    HttpClient client;
    client.setTimeoutCap(0.4);
    struct Case {
        const char* name;
        RouteFault fault;
    };
    const Case cases[] = {
        {"response", {}},
        {"error status", RouteFault{500, "{}"}},
        {"timed out", RouteFault{200, "{}", 3000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend.clearFaults();
        backend.setFault("/config", c.fault);
        // Once moved into the completion, held is owned only by it, so watched expires exactly
        // when the client releases the completion.
        auto held = std::make_shared<int>(0);
        const std::weak_ptr<int> watched = held;
        int calls = 0;
        const rx::Disposable handle =
            client.send(HttpRequest::get(backend.url("/config")), [held = std::move(held), &calls](Result<HttpResponse>) { calls++; });
        ASSERT_TRUE(waitUntil([&] { return calls == 1; }));
        // Flushes deferred deletions so anything released through deleteLater is really destroyed
        // before expiry is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(waitUntil([&] { return watched.expired(); }, 1000));
        // Disposing after delivery must neither fail nor cause a second call.
        handle.dispose();
        EXPECT_EQ(calls, 1);
    }
}

TEST(HttpClient, AReplyOverTheSizeLimitIsAnError) {
    LoopbackBackend backend;
    HttpClient client;
    HttpRequest request = HttpRequest::get(backend.url("/config"));
    // With a 10 byte limit the normal /config reply is refused with dataLengthExceedsMaximum
    // rather than returned.
    request.maxBodyBytes = 10;
    auto outcome = sendAndWait(client, request);
    ASSERT_TRUE(outcome->result.has_value());
    ASSERT_FALSE(outcome->result->ok());
    EXPECT_EQ(outcome->result->error().code, HttpClient::dataLengthExceedsMaximum);
}

namespace {

// Content-Length 0 and Connection: close make the 307 a finished reply the client need not wait
// on.
QByteArray redirectTo(const std::string& location) {
    return QByteArray("HTTP/1.1 307 Temporary Redirect\r\nLocation: ") + QByteArray::fromStdString(location) +
           "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
}

// A raw HTTP server on one loopback address that answers every request with the same reply and
// keeps what it received.
class CannedServer {
public:
    CannedServer(const char* address, QByteArray reply) : reply(std::move(reply)) {
        EXPECT_TRUE(server.listen(QHostAddress(QString::fromLatin1(address)))) << address;
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            // Drains every pending connection, since one newConnection signal can stand for more
            // than one.
            while (QTcpSocket* socket = server.nextPendingConnection()) {
                // Per-connection buffer, kept apart from received, which sums all connections, so
                // each request's head end is searched for only in its own bytes.
                auto pending = std::make_shared<QByteArray>();
                QObject::connect(socket, &QTcpSocket::readyRead, [this, socket, pending] {
                    const QByteArray data = socket->readAll();
                    received += data;
                    *pending += data;
                    // Waits only for the blank line ending the request head; no body is awaited,
                    // which suits the GET requests sent to this server.
                    if (!pending->contains("\r\n\r\n")) return;
                    ++requests;
                    // The path is the second space-separated token of the request line, so "GET
                    // /chat HTTP/1.1" gives "/chat"; value(1) gives an empty array when the token
                    // is missing.
                    const std::string path = pending->split(' ').value(1).toStdString();
                    const auto redirect = redirects.find(path);
                    // A redirect listed for the path takes precedence over the canned reply.
                    socket->write(redirect != redirects.end() ? redirectTo(redirect->second) : this->reply);
                    socket->flush();
                    if (!keepOpen) socket->disconnectFromHost();
                });
            }
        });
    }
    std::string url(const std::string& path) const {
        return "http://" + server.serverAddress().toString().toStdString() + ":" + std::to_string(server.serverPort()) + path;
    }
    void setReply(QByteArray r) { reply = std::move(r); }

    QTcpServer server;
    QByteArray reply;
    std::map<std::string, std::string> redirects;  // path → where it redirects
    bool keepOpen = false;                          // the reply is left unfinished
    QByteArray received;
    int requests = 0;
};

// Content-Length 6 is exactly the quoted string "fine", with no trailing newline.
const QByteArray fineReply = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 6\r\nConnection: close\r\n\r\n\"fine\"";

}  // namespace

// service answers /chat with a redirect to each case's target; a request carrying Authorization or
// X-Device-Id must fail with redirectRefused on any change of host or port and never reach the
// target, while one without them may follow.
TEST(HttpClient, CredentialsNeverFollowARedirectToAnotherHostOrPort) {
    CannedServer elsewhere("127.0.0.2", fineReply);
    CannedServer otherPort("127.0.0.1", fineReply);
    // Starts with an empty reply; each case sets it to a redirect.
    CannedServer service("127.0.0.1", {});
    HttpClient client;
    client.setTimeoutCap(3);

    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> headers;
        std::string location;
        CannedServer* target;
        bool followed;
    };
    const std::vector<Case> cases = {
        {"bearer token to another host", {{"Authorization", "Bearer secret"}}, elsewhere.url("/steal"), &elsewhere, false},
        {"device id to another host", {{"X-Device-Id", "device-1"}}, elsewhere.url("/steal"), &elsewhere, false},
        {"bearer token to another port", {{"Authorization", "Bearer secret"}}, otherPort.url("/steal"), &otherPort, false},
        {"no credentials may go elsewhere", {{"Content-Type", "application/json"}}, elsewhere.url("/pic"), &elsewhere, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        service.setReply(redirectTo(c.location));
        // Target counters are reset so each case counts only its own traffic.
        c.target->received.clear();
        c.target->requests = 0;
        auto outcome = sendAndWait(client, HttpRequest::get(service.url("/chat"), c.headers));
        ASSERT_TRUE(outcome->result.has_value());
        if (c.followed) {
            ASSERT_TRUE(outcome->result->ok()) << outcome->result->error().message;
            EXPECT_EQ(outcome->result->value().statusCode, 200);
            EXPECT_EQ(c.target->requests, 1);
        } else {
            ASSERT_FALSE(outcome->result->ok());
            EXPECT_EQ(outcome->result->error().code, HttpClient::redirectRefused);
            // Gives a wrongly followed redirect time to reach the target before its counters are
            // checked.
            waitUntil([] { return false; }, 100);
            EXPECT_EQ(c.target->requests, 0);
            EXPECT_FALSE(c.target->received.contains("secret"));
        }
    }

    // Within the same scheme, host and port the redirect is followed, credentials and all.
    CannedServer sameHost("127.0.0.1", fineReply);
    // Only /chat redirects, to the same server's /moved, which gets fineReply.
    sameHost.redirects = {{"/chat", sameHost.url("/moved")}};
    auto outcome = sendAndWait(client, HttpRequest::get(sameHost.url("/chat"), {{"Authorization", "Bearer secret"}}));
    ASSERT_TRUE(outcome->result.has_value());
    ASSERT_TRUE(outcome->result->ok()) << outcome->result->error().message;
    EXPECT_EQ(outcome->result->value().statusCode, 200);
    EXPECT_TRUE(sameHost.received.contains("GET /moved"));
}

TEST(HttpClient, EveryHttpErrorStatusIsAResponseWithItsBody) {
    LoopbackBackend backend;
    HttpClient client;
    client.setTimeoutCap(3);
    // Every one of these statuses must come back as an ok response carrying the server's body
    // unchanged, so callers can read the error detail.
    for (const int status : {400, 401, 403, 404, 405, 409, 410, 418, 422, 429, 500, 501, 502, 503, 504}) {
        SCOPED_TRACE(status);
        backend.clearFaults();
        backend.setFault("/config", RouteFault{status, R"({"detail":"status body"})"});
        auto outcome = sendAndWait(client, HttpRequest::get(backend.url("/config")));
        ASSERT_TRUE(outcome->result.has_value());
        ASSERT_TRUE(outcome->result->ok()) << outcome->result->error().message;
        EXPECT_EQ(outcome->result->value().statusCode, status);
        EXPECT_EQ(outcome->result->value().body, R"({"detail":"status body"})");
    }
}

namespace {

// zlib's deflate in the wrapper the window bits ask for: 15 + 16 gzip, 15 zlib, -15 none.
QByteArray deflated(const QByteArray& data, int windowBits) {
    z_stream stream{};
    // Best compression and memory level 9; only the window bits differ between callers.
    EXPECT_EQ(deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, windowBits, 9, Z_DEFAULT_STRATEGY), Z_OK);
    // deflateBound gives the worst-case packed size for this stream, plus 32 spare bytes, so a
    // single Z_FINISH call has room to end the stream.
    QByteArray out(qsizetype(deflateBound(&stream, uLong(data.size()))) + 32, Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    // With all input and enough output at once, anything but Z_STREAM_END fails the test.
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    // Drops the unused tail of the output buffer.
    out.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return out;
}

QByteArray gzipped(const QByteArray& data) { return deflated(data, 15 + 16); }

// contentLength lets a reply announce more bytes than it carries; -1 means the body's real size.
QByteArray packedReply(const QByteArray& encoding, int status, const QByteArray& body, qsizetype contentLength = -1) {
    return "HTTP/1.1 " + QByteArray::number(status) + " Answer\r\nContent-Type: application/json\r\nContent-Encoding: " +
           encoding + "\r\nContent-Length: " + QByteArray::number(contentLength < 0 ? body.size() : contentLength) +
           "\r\nConnection: close\r\n\r\n" + body;
}

QByteArray gzipReply(int status, const QByteArray& body, qsizetype contentLength = -1) {
    return packedReply("gzip", status, body, contentLength);
}

// 24 MB of zeros: about 24 KB packed.
const QByteArray& gzipBomb() {
    // Built once on first use and reused, since packing 24 MB every time would be costly.
    static const QByteArray bomb = gzipped(QByteArray(24 * 1024 * 1024, '\0'));
    return bomb;
}

}  // namespace

// Each case gets a fresh CannedServer and its own limit; 0 means no limit of the call's own, as
// the bomb case named so shows, and that bomb still fails, with cannotDecodeContentData instead of
// the size error.
TEST(HttpClient, PackedAnswersAreUnpackedOrFailAsAnswersThatCouldNotBeUnpacked) {
    const QByteArray json = R"({"reply":"fine"})";
    const QByteArray packed = gzipped(json);
    QByteArray longJson = "[";
    // Twenty thousand quoted entries of about a dozen bytes each make a body well past 90000
    // bytes, long enough to need many unpacking steps and for the split at 90000 below to fall
    // inside it.
    for (int i = 0; i < 20000; ++i) longJson += "\"line " + QByteArray::number(i) + "\",";
    longJson += "0]";
    // Guards the bomb's premise: under 64 KB packed while it unpacks to 24 MB.
    ASSERT_LT(gzipBomb().size(), 64 * 1024);
    struct Case {
        const char* name;
        QByteArray reply;
        std::size_t limit;
        int status;      // expected status when a response arrives
        int errorCode;   // expected error code otherwise (0: a response is expected)
        QByteArray body = {};  // the response's body, when not the short JSON
    };
    // Packed error statuses still unpack to responses; cut or non-gzip bodies fail with
    // cannotDecodeContentData, except a body cut off by the closing connection short of its
    // announced length, which is networkConnectionLost.
    const std::vector<Case> cases = {
        {"a packed answer", gzipReply(200, packed), 100, 200, 0},
        {"a packed answer of many unpacking steps", gzipReply(200, gzipped(longJson)), 0, 200, 0, longJson},
        {"a packed error status", gzipReply(404, packed), 100, 404, 0},
        {"a packed server error", gzipReply(500, packed), 100, 500, 0},
        {"cut in the middle", gzipReply(200, packed.left(packed.size() / 2)), 0, 0, HttpClient::cannotDecodeContentData},
        {"cut in its header", gzipReply(200, packed.left(5)), 0, 0, HttpClient::cannotDecodeContentData},
        {"cut before its checksum", gzipReply(200, packed.left(packed.size() - 8)), 0, 0, HttpClient::cannotDecodeContentData},
        {"cut by a closed connection", gzipReply(200, packed.left(packed.size() / 2), packed.size()), 0, 0,
         HttpClient::networkConnectionLost},
        {"a body that is not gzip", gzipReply(200, json), 0, 0, HttpClient::cannotDecodeContentData},
        {"an error status whose body is not gzip", gzipReply(404, json), 0, 0, HttpClient::cannotDecodeContentData},
        {"a bomb past the call's limit", gzipReply(200, gzipBomb()), 1024 * 1024, 0, HttpClient::dataLengthExceedsMaximum},
        {"a bomb with no limit of the call's own", gzipReply(200, gzipBomb()), 0, 0, HttpClient::cannotDecodeContentData},
        // A gzip body may be several members one after another; the answer is all of them.
        {"two gzip members", gzipReply(200, gzipped(json.left(7)) + gzipped(json.mid(7))), 100, 200, 0},
        {"two gzip members of many unpacking steps", gzipReply(200, gzipped(longJson.left(90000)) + gzipped(longJson.mid(90000))), 0,
         200, 0, longJson},
        {"a gzip member and an empty one", gzipReply(200, packed + gzipped({})), 100, 200, 0},
        {"a second gzip member cut short", gzipReply(200, packed + gzipped(json).left(12)), 0, 0, HttpClient::cannotDecodeContentData},
        {"a gzip member and bytes that are no member", gzipReply(200, packed + "trailing"), 0, 0, HttpClient::cannotDecodeContentData},
        {"deflate in its zlib wrapper", packedReply("deflate", 200, deflated(json, 15)), 100, 200, 0},
        {"deflate without a wrapper", packedReply("deflate", 200, deflated(json, -15)), 100, 200, 0},
        {"deflate without a wrapper, long", packedReply("deflate", 200, deflated(longJson, -15)), 0, 200, 0, longJson},
        {"deflate without a wrapper, cut", packedReply("deflate", 200, deflated(json, -15).left(6)), 0, 0,
         HttpClient::cannotDecodeContentData},
        {"an unknown encoding", packedReply("br", 200, packed), 0, 0, HttpClient::cannotDecodeContentData},
    };
    HttpClient client;
    client.setTimeoutCap(5);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CannedServer server("127.0.0.1", c.reply);
        HttpRequest request = HttpRequest::get(server.url("/chat"));
        request.maxBodyBytes = c.limit;
        auto outcome = sendAndWait(client, request, 10000);
        ASSERT_TRUE(outcome->result.has_value());
        if (c.errorCode == 0) {
            ASSERT_TRUE(outcome->result->ok()) << outcome->result->error().message;
            EXPECT_EQ(outcome->result->value().statusCode, c.status);
            EXPECT_EQ(outcome->result->value().body, (c.body.isEmpty() ? json : c.body).toStdString());
            continue;
        }
        // A response where an error was expected is reported by status and size, not by its
        // possibly huge body.
        if (outcome->result->ok()) {
            ADD_FAILURE() << "a response with status " << outcome->result->value().statusCode << " and "
                          << outcome->result->value().body.size() << " bytes";
            continue;
        }
        EXPECT_EQ(outcome->result->error().code, c.errorCode) << outcome->result->error().message;
        if (c.errorCode == HttpClient::cannotDecodeContentData) {
            // Decode failures also carry this fixed user-facing message.
            EXPECT_EQ(outcome->result->error().message, "The answer could not be unpacked.");
        }
    }
}

// Bytes come in pieces of any size: a piece may end inside a header, between two gzip members
// or after the first byte of the body, which alone cannot tell a zlib stream from bare deflate.
TEST(BodyDecoder, UnpacksTheSameWhateverPiecesTheBytesComeIn) {
    QByteArray text;
    for (int i = 0; i < 3000; ++i) text += "part " + QByteArray::number(i) + "\n";
    struct Case {
        const char* name;
        QByteArray encoding;
        QByteArray packed;
        bool whole;  // unpacks to the text
    };
    const Case cases[] = {
        {"gzip", "gzip", gzipped(text), true},
        {"three gzip members", "gzip", gzipped(text.left(100)) + gzipped(text.mid(100, 9000)) + gzipped(text.mid(9100)), true},
        {"zlib deflate", "deflate", deflated(text, 15), true},
        {"bare deflate", "deflate", deflated(text, -15), true},
        {"gzip sent as deflate", "deflate", gzipped(text), true},
        {"a second member cut short", "gzip", gzipped(text.left(100)) + gzipped(text.mid(100)).chopped(4), false},
    };
    for (const Case& c : cases) {
        // Pieces of 1 and 7 bytes split headers and member boundaries at many points; the full
        // length is the one-piece case.
        for (const qsizetype piece : {qsizetype(1), qsizetype(7), c.packed.size()}) {
            SCOPED_TRACE(std::string(c.name) + ", pieces of " + std::to_string(piece));
            BodyDecoder decoder(c.encoding);
            QByteArray out;
            bool unpacked = true;
            // Stops at the first piece the decoder rejects, so the assertion below names the
            // failing split.
            for (qsizetype at = 0; at < c.packed.size() && unpacked; at += piece) unpacked = decoder.append(c.packed.mid(at, piece), out, 0);
            ASSERT_TRUE(unpacked);
            // complete() tells whether the last member ended properly; the chopped second member
            // leaves it false even though every piece was accepted.
            EXPECT_EQ(decoder.complete(), c.whole);
            if (c.whole) EXPECT_EQ(out, text);
        }
    }
}

TEST(HttpClient, TheSizeLimitCountsUnpackedBytesAsTheyArrive) {
    // A quarter of the bomb's packed bytes arrive and the rest never do: the unpacked bytes
    // already pass the limit, though the packed ones are far below it.
    CannedServer server("127.0.0.1", gzipReply(200, gzipBomb().left(gzipBomb().size() / 4), gzipBomb().size()));
    // With the connection held open the rest never arrives, so only counting unpacked bytes as
    // they arrive can raise the size error before the timeout.
    server.keepOpen = true;
    HttpClient client;
    client.setTimeoutCap(5);
    HttpRequest request = HttpRequest::get(server.url("/chat"));
    request.maxBodyBytes = 1024 * 1024;
    auto outcome = sendAndWait(client, request, 10000);
    ASSERT_TRUE(outcome->result.has_value());
    ASSERT_FALSE(outcome->result->ok());
    EXPECT_EQ(outcome->result->error().code, HttpClient::dataLengthExceedsMaximum) << outcome->result->error().message;
}
