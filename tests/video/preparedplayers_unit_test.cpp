// Reading the stream layer's log for the replies that mean "no more
// connections": the only place a server's refusal shows.

#include "video/preparedplayers.h"

#include <gtest/gtest.h>

TEST(PreparedPlayersLog, HttpStatusAndRefusal)
{
    struct Case
    {
        const char *line;
        int status;
        bool refusal;
    };
    const Case cases[] = {
        { "http: HTTP error 429 Too Many Requests", 429, true },
        { "http: HTTP error 403 Forbidden", 403, true },
        { "http: HTTP error 458 X", 458, true },
        { "http: HTTP error 509 Bandwidth Limit Exceeded", 509, true },
        { "http: HTTP error 404 Not Found", 404, false },
        { "http: HTTP error 503 Service Unavailable", 503, false },
        { "http: HTTP error 4290 odd", 0, false },
        { "Failed to open http://example.invalid/429.ts.", 0, false },
        { "", 0, false },
    };
    for (const Case &c : cases) {
        const int status = PreparedPlayers::httpStatus(QString::fromLatin1(c.line));
        EXPECT_EQ(status, c.status) << c.line;
        EXPECT_EQ(PreparedPlayers::isRefusal(status), c.refusal) << c.line;
    }
}

// A server is host and port (two servers of one machine are two), without
// case or user info.
TEST(PreparedPlayersLog, ServerIsHostAndPort)
{
    const struct { const char *address, *server; } cases[] = {
        {"http://User:pw@TV.Example.org:8080/live/1.m3u8", "tv.example.org:8080"},
        {"http://tv.example.org/live/1.m3u8", "tv.example.org:80"},
        {"HTTPS://tv.example.org/live/1.m3u8", "tv.example.org:443"},
        {"rtmp://tv.example.org/live", "tv.example.org"},
        {"not an address", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(PreparedPlayers::hostOf(QString::fromLatin1(c.address)), QString::fromLatin1(c.server));
    }
}
