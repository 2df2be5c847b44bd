#include "web_api.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "support/loopback_server.h"

using zvtest::LoopbackServer;
using zvtest::ReceivedRequest;

namespace {

std::string Reply(const std::string& status, const std::string& body) {
    return "HTTP/1.1 " + status + "\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

}  // namespace

TEST(WebApiReplies, ErrorStatusWithBodyCountsAsSuccessAndKeepsBody) {
    LoopbackServer server([](int fd, const ReceivedRequest&) {
        LoopbackServer::Send(fd, Reply("500 Internal Server Error", "{\"oops\":1}"));
    });
    WebApi api;
    EXPECT_TRUE(api.Get(server.Url("/x")));
    EXPECT_EQ(api.response, "{\"oops\":1}");
}

TEST(WebApiReplies, BodyInSeveralBlocksWithZeroBytesIsJoinedExactly) {
    const std::string part1("ab\0c", 4);
    const std::string part2("\0\0", 2);
    const std::string part3("d\0", 2);
    const std::string whole = part1 + part2 + part3;
    LoopbackServer server([&](int fd, const ReceivedRequest&) {
        LoopbackServer::Send(
            fd, "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(whole.size()) + "\r\n\r\n");
        for (const auto& part : {part1, part2, part3}) {
            LoopbackServer::Send(fd, part);
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
        }
    });
    WebApi api;
    EXPECT_TRUE(api.Get(server.Url("/blocks")));
    EXPECT_EQ(api.response, whole);
    EXPECT_EQ(api.response.size(), 8u);
}

TEST(WebApiReplies, ChunkedReplyIsJoined) {
    LoopbackServer server([](int fd, const ReceivedRequest&) {
        LoopbackServer::Send(fd,
                             "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                             "3\r\nabc\r\n4\r\ndefg\r\n0\r\n\r\n");
    });
    WebApi api;
    EXPECT_TRUE(api.Get(server.Url("/chunked")));
    EXPECT_EQ(api.response, "abcdefg");
}

TEST(WebApiRequests, PostSendsFormBodyAsIs) {
    LoopbackServer server(
        [](int fd, const ReceivedRequest&) { LoopbackServer::Send(fd, Reply("200 OK", "ok")); });
    WebApi api;
    const std::string body = "username=a%20b&userpwd=x%3Dy&clientversion=2.0";
    EXPECT_TRUE(api.Post(server.Url("/Api/npushstream/nlogin"), body));
    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].head.rfind("POST /Api/npushstream/nlogin HTTP/1.1", 0), 0u);
    EXPECT_NE(requests[0].head.find("Content-Type: application/x-www-form-urlencoded"),
              std::string::npos);
    EXPECT_EQ(requests[0].body, body);
    EXPECT_EQ(api.response, "ok");
}

TEST(WebApiRequests, BasicAuthenticationHeaderReachesServer) {
    LoopbackServer server(
        [](int fd, const ReceivedRequest&) { LoopbackServer::Send(fd, Reply("200 OK", "{}")); });
    WebApi api;
    EXPECT_TRUE(api.GetWithBasicAuth(server.Url("/room/geturl?id=7&ver=2.0"), "q7vx", "pass:word"));
    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].head.rfind("GET /room/geturl?id=7&ver=2.0 HTTP/1.1", 0), 0u);
    // base64("q7vx:pass:word")
    EXPECT_NE(requests[0].head.find("Authorization: Basic cTd2eDpwYXNzOndvcmQ="),
              std::string::npos);
}

TEST(WebApiRequests, QueryIsSentAsWrittenExceptBytesInvalidInARequestLine) {
    LoopbackServer server(
        [](int fd, const ReceivedRequest&) { LoopbackServer::Send(fd, Reply("200 OK", "{}")); });
    WebApi api;
    EXPECT_TRUE(api.GetWithBasicAuth(server.Url("/room/geturl?id=a b&c=%41&ver=2.0 直"), "u", "p"));
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0].head.rfind(
                  "GET /room/geturl?id=a%20b&c=%41&ver=2.0%20%E7%9B%B4 HTTP/1.1", 0),
              0u);
}

TEST(WebApiRequests, PlainGetSendsNoAuthorization) {
    LoopbackServer server(
        [](int fd, const ReceivedRequest&) { LoopbackServer::Send(fd, Reply("200 OK", "x")); });
    WebApi api;
    EXPECT_TRUE(api.Get(server.Url("/pic")));
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0].head.find("Authorization"), std::string::npos);
}

TEST(WebApiFailures, DeadPortFailsQuicklyWithEmptyResponse) {
    int port;
    {
        LoopbackServer probe([](int, const ReceivedRequest&) {});
        port = probe.Port();
    }  // closed: nothing listens there now
    WebApi api;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(api.Get("http://127.0.0.1:" + std::to_string(port) + "/"));
    EXPECT_TRUE(api.response.empty());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST(WebApiFailures, StalledServerFailsAfterStallLimitKeepingPartialBody) {
    std::atomic<bool> release{false};
    LoopbackServer server([&](int fd, const ReceivedRequest&) {
        LoopbackServer::Send(fd, "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\npartial");
        // Hold the connection open without sending more.
        while (!release) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    WebApi api;
    api.SetTimeLimits(2, 2);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(api.Get(server.Url("/stall")));
    const auto elapsed = std::chrono::steady_clock::now() - start;
    release = true;
    EXPECT_EQ(api.response, "partial");
    EXPECT_GE(elapsed, std::chrono::milliseconds(1500));
    EXPECT_LT(elapsed, std::chrono::seconds(20));  // libcurl averages speed over a few seconds
}

TEST(WebApiFailures, ServerThatNeverAnswersFailsAfterStallLimit) {
    std::atomic<bool> release{false};
    LoopbackServer server([&](int, const ReceivedRequest&) {
        while (!release) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    WebApi api;
    api.SetTimeLimits(2, 2);
    EXPECT_FALSE(api.Get(server.Url("/hang")));
    release = true;
    EXPECT_TRUE(api.response.empty());
}

TEST(WebApiFailures, OversizedReplyIsAbortedNotKeptWhole) {
    const std::string body(300000, 'z');
    LoopbackServer server(
        [&](int fd, const ReceivedRequest&) { LoopbackServer::Send(fd, Reply("200 OK", body)); });
    WebApi api;
    api.SetResponseLimit(100000);
    EXPECT_FALSE(api.Get(server.Url("/huge")));
    EXPECT_LE(api.response.size(), 100000u);

    WebApi roomy;
    roomy.SetResponseLimit(body.size());  // exactly the limit still fits
    EXPECT_TRUE(roomy.Get(server.Url("/huge")));
    EXPECT_EQ(roomy.response, body);
}

TEST(WebApiFailures, UnsupportedSchemeFailsWithoutCrash) {
    WebApi api;
    EXPECT_FALSE(api.Get("gopher-nope://127.0.0.1/"));
    EXPECT_FALSE(api.Post("", "a=b"));
}

TEST(WebApiEscape, EmptySpaceAndReserved) {
    WebApi api;
    EXPECT_EQ(api.Escape(""), "");
    EXPECT_EQ(api.Escape("a b"), "a%20b");
    EXPECT_EQ(api.Escape("a&b=c%d+e"), "a%26b%3Dc%25d%2Be");
    EXPECT_EQ(api.Escape("AZaz09-._~"), "AZaz09-._~");
    EXPECT_EQ(api.Escape("/?#"), "%2F%3F%23");
}

TEST(WebApiEscape, ChineseIsEscapedByteByByteFromUtf8) {
    WebApi api;
    EXPECT_EQ(api.Escape("主播"), "%E4%B8%BB%E6%92%AD");
}

TEST(WebApiEscape, EmbeddedZeroByteIsEscapedNotTruncated) {
    WebApi api;
    EXPECT_EQ(api.Escape(std::string("a\0b", 3)), "a%00b");
}
