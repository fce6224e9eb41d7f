// Log categories and the address masking that keeps credentials out of logs.
#include "platform/logging.h"

#include <gtest/gtest.h>

TEST(Logging, AddressesLoseTheirCredentials)
{
    const struct {
        const char *address;
        const char *logged; // nullptr: only checked for the secret
    } cases[] = {
        {"http://viewer:s3cret@127.0.0.1:8080/list.php?key=k", "http://***@127.0.0.1:8080/list.php?key=k"},
        {"https://s3cret@lists.example.net/", "https://***@lists.example.net/"},
        {"rtsp://cam:s3cret%40x@10.0.0.1:554/live", "rtsp://***@10.0.0.1:554/live"},
        {"http://127.0.0.1/a?mail=s3cret@example.net", "http://127.0.0.1/a?mail=s3cret@example.net"},
        {"http://127.0.0.1/plain.mp4", "http://127.0.0.1/plain.mp4"},
        {"", ""},
        {"no address at all", "no address at all"},
        // Malformed: Qt cannot take these apart, the masking still must.
        {"http://us er:s3 cret@ho st/x", nullptr},
        {"http://[bad:s3cret@host/x", nullptr},
        {"mms://a:s3cret@", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.address);
        const QString out = logging::maskedAddress(QString::fromUtf8(c.address));
        if (c.logged) {
            EXPECT_EQ(out, QString::fromUtf8(c.logged));
        }
        if (!QByteArray(c.address).contains("mail=")) {
            EXPECT_FALSE(out.contains(QStringLiteral("s3"))) << out.toStdString();
        }
    }
}

TEST(Logging, WarningsOnDetailOff)
{
    if (!qEnvironmentVariableIsEmpty("QT_LOGGING_RULES"))
        GTEST_SKIP() << "QT_LOGGING_RULES is set";
    for (const QLoggingCategory *c : {&lcUpdate(), &lcPlayer(), &lcMixer(), &lcCatalogue(), &lcApp()}) {
        SCOPED_TRACE(c->categoryName());
        EXPECT_TRUE(QByteArray(c->categoryName()).startsWith("vistrel."));
        EXPECT_TRUE(c->isWarningEnabled());
        EXPECT_FALSE(c->isInfoEnabled());
        EXPECT_FALSE(c->isDebugEnabled());
    }
}

namespace {
QStringList captured;
void capture(QtMsgType, const QMessageLogContext &, const QString &message)
{
    captured << message;
}
} // namespace

// An account's password, once known, is masked in any text and address, as
// typed or percent-encoded (play addresses carry it in their path), and in
// every message through Qt's logging. Secrets too short to mask safely are
// left to the places that build addresses.
TEST(Logging, KnownSecretsAreMaskedWhereverTheyAppear)
{
    logging::addSecret(QStringLiteral("pa55/w#rd"));
    logging::addSecret(QStringLiteral("ab"));
    const struct {
        const char *text;
        const char *shown;
    } cases[] = {
        {"http://127.0.0.1:8080/live/viewer/pa55%2Fw%23rd/1001.m3u8", "http://127.0.0.1:8080/live/viewer/***/1001.m3u8"},
        {"login failed for pa55/w#rd (403)", "login failed for *** (403)"},
        {"http://h/xmltv.php?username=v&password=pa55%2Fw%23rd", "http://h/xmltv.php?username=v&password=***"},
        {"abc cab", "abc cab"},
        // Every spelling: partly encoded, lower-case hex, as the player and
        // Qt's error texts print it.
        {"Failed to open http://h/live/v/pa55%2fw%23rd/9.ts", "Failed to open http://h/live/v/***/9.ts"},
        {"http://h/live/v/pa55/w%23rd/9.ts", "http://h/live/v/***/9.ts"},
        {"http://h/live/v/%70a55%2Fw#rd/9.ts", "http://h/live/v/***/9.ts"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(logging::masked(QString::fromUtf8(c.text)), QString::fromUtf8(c.shown));
    }
    EXPECT_EQ(logging::maskedAddress(QString::fromUtf8(cases[0].text)), QString::fromUtf8(cases[0].shown));

    // A space as "+" or %20, and characters outside ASCII by their bytes.
    logging::addSecret(QStringLiteral("p@ss: w/ö"));
    for (const char *spelling : {"p@ss: w/ö", "p%40ss%3A+w%2F%C3%B6", "p%40ss:%20w/%c3%b6", "p@ss%3a+w%2f%C3%b6"})
        EXPECT_EQ(logging::masked(QStringLiteral("u=") + QString::fromUtf8(spelling) + QStringLiteral("&x")),
                  QStringLiteral("u=***&x"))
            << spelling;

    const QtMessageHandler before = qInstallMessageHandler(capture);
    logging::installMaskingHandler();
    qWarning("refused: pa55/w#rd");
    qInstallMessageHandler(before);
    ASSERT_EQ(captured.size(), 1);
    EXPECT_EQ(captured.first(), QStringLiteral("refused: ***"));
}
