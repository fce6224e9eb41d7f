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
