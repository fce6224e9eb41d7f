// The account library against the mock panel on 127.0.0.1: what each kind
// of answer leaves behind (channels, kept copies, one line), and how an
// account's streams become channels.
#include "accounts/accountaddress.h"
#include "accounts/accountlibrary.h"
#include "providerserver.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace testsupport;

namespace {

Account accountOf(const ProviderServer &server)
{
    return {server.base(), server.user(), server.password(), {}};
}

struct Refreshed
{
    QStringList lines;
    int channels = 0;
    QString problem;
};

// Adds the account (unless known), refreshes it once and waits until the
// library is idle.
Refreshed refreshOnce(AccountLibrary &library, const Account &account)
{
    Refreshed out;
    QObject::connect(&library, &AccountLibrary::message, &library, [&out](const QString &l) { out.lines << l; });
    if (library.accounts().isEmpty())
        library.add(account);
    library.refresh(AccountLibrary::idOf(account));
    EXPECT_TRUE(waitUntil([&] { return !library.busy(); }, 20000));
    const QList<AccountLibrary::Status> statuses = library.statuses();
    for (const auto &s : statuses) {
        if (AccountLibrary::idOf(s.account) == AccountLibrary::idOf(account)) {
            out.channels = s.channelCount;
            out.problem = s.problem;
        }
    }
    QObject::disconnect(&library, &AccountLibrary::message, &library, nullptr);
    return out;
}

} // namespace

// Each refusal a panel gives is named in the words the viewer reads, and no
// channels are made up from it.
TEST(AccountLibrary, RefusalsAreNamed)
{
    struct Case
    {
        const char *name;
        std::function<void(ProviderServer &, Account &)> setup;
        const char *problem;
    } cases[] = {
        {"wrong password", [](ProviderServer &, Account &a) { a.password = QStringLiteral("nope"); },
         "Wrong user name or password"},
        {"disabled", [](ProviderServer &s, Account &) { s.setStatus(ProviderServer::Status::Disabled); }, "Account disabled"},
        {"banned", [](ProviderServer &s, Account &) { s.setStatus(ProviderServer::Status::Banned); }, "Account banned"},
        {"expired", [](ProviderServer &s, Account &) { s.setStatus(ProviderServer::Status::Expired); },
         "Account expired on 2023-11-14"},
        {"not a player's agent",
         [](ProviderServer &s, Account &a) {
             s.setRequirePlayerAgent(true);
             a.userAgent = QStringLiteral("curl/8.5.0");
         },
         "Server refused this player (HTTP 403): try another user agent"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir data;
        ProviderServer server;
        Account account = accountOf(server);
        c.setup(server, account);
        AccountLibrary library(data.path());
        const Refreshed r = refreshOnce(library, account);
        EXPECT_EQ(r.problem, QString::fromUtf8(c.problem));
        EXPECT_EQ(r.channels, 0);
        ASSERT_EQ(r.lines.size(), 1) << qPrintable(r.lines.join('|'));
        EXPECT_TRUE(r.lines.first().contains(QString::fromUtf8(c.problem))) << qPrintable(r.lines.first());
        EXPECT_TRUE(library.channels().empty());
    }
}

// A panel that still says Active and serves past the account's date: its
// channels are asked for and listed, and the viewer told once.
TEST(AccountLibrary, PastItsDateButActiveStillPlays)
{
    QTemporaryDir data;
    ProviderServer server;
    server.setStatus(ProviderServer::Status::ExpiredByDate);
    AccountLibrary library(data.path());
    const Refreshed r = refreshOnce(library, accountOf(server));
    const QString line = QStringLiteral("Account expired on 2023-11-14 by its date; the server still says Active");
    EXPECT_EQ(r.problem, line);
    EXPECT_GT(r.channels, 0);
    ASSERT_EQ(r.lines.size(), 1) << qPrintable(r.lines.join('|'));
    EXPECT_TRUE(r.lines.first().endsWith(line)) << qPrintable(r.lines.first());
    ASSERT_EQ(library.channels().size(), 1u);
    EXPECT_FALSE(library.channels().front()->records.empty());
}

// New details for an account replace the working ones only when the panel
// lets them in: a wrong password leaves the account as it was; a right one
// (or another user) takes its place, the old one's kept copy going with it.
TEST(AccountLibrary, NewDetailsReplaceAnAccountOnlyAfterALoginThatWorks)
{
    QTemporaryDir data;
    ProviderServer server;
    AccountLibrary library(data.path());
    const Account working = accountOf(server);
    const QString id = AccountLibrary::idOf(working);
    ASSERT_GT(refreshOnce(library, working).channels, 0);
    QSignalSpy replaced(&library, &AccountLibrary::replaced);
    QStringList lines;
    QObject::connect(&library, &AccountLibrary::message, &library, [&lines](const QString &l) { lines << l; });

    Account wrong = working;
    wrong.password = QStringLiteral("typo");
    library.replaceAfterLogin(id, wrong);
    ASSERT_TRUE(waitUntil([&] { return !library.busy(); }, 20000));
    EXPECT_TRUE(replaced.isEmpty());
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines.first(), QStringLiteral("Account viewer@127.0.0.1 not changed: Wrong user name or password"));
    ASSERT_EQ(library.accounts().size(), 1);
    EXPECT_EQ(library.accounts().first().password, working.password);
    EXPECT_GT(library.statuses().first().channelCount, 0);

    Account agent = working;
    agent.userAgent = QStringLiteral("OtherPlayer/1");
    library.replaceAfterLogin(id, agent);
    ASSERT_TRUE(waitUntil([&] { return !library.busy() && !replaced.isEmpty(); }, 20000));
    EXPECT_EQ(replaced.first().at(0).toString(), id);
    EXPECT_EQ(library.accounts().first().userAgent, QStringLiteral("OtherPlayer/1"));

    // Another user on the same panel: a new account in the old one's place.
    server.setAccount(QStringLiteral("second"), QStringLiteral("pw2"));
    const QString keptFolder = data.filePath(QStringLiteral("accounts/") + id);
    ASSERT_TRUE(QDir(keptFolder).exists());
    Account other{working.server, QStringLiteral("second"), QStringLiteral("pw2"), {}};
    library.replaceAfterLogin(id, other);
    ASSERT_TRUE(waitUntil([&] { return !library.busy() && replaced.size() == 2; }, 20000));
    ASSERT_EQ(library.accounts().size(), 1);
    EXPECT_EQ(library.accounts().first().user, QStringLiteral("second"));
    EXPECT_FALSE(QDir(keptFolder).exists());
    EXPECT_GT(library.statuses().first().channelCount, 0);
}

// Numbers as text or as numbers give the same channels; the login, then
// the two lists, each asked for once.
TEST(AccountLibrary, StringsOrIntegersGiveTheSameChannels)
{
    std::vector<QList<QByteArray>> titles;
    for (auto numbers : {ProviderServer::Numbers::Strings, ProviderServer::Numbers::Integers}) {
        QTemporaryDir data;
        ProviderServer server;
        server.setNumbers(numbers);
        AccountLibrary library(data.path());
        const Refreshed r = refreshOnce(library, accountOf(server));
        EXPECT_TRUE(r.problem.isEmpty()) << qPrintable(r.problem);
        ASSERT_EQ(r.channels, 5);
        QList<QByteArray> t;
        for (const auto &rec : library.channels().front()->records)
            t << rec.title;
        titles.push_back(t);
        // The login first, then the two lists side by side, in either order.
        QStringList actions;
        for (const auto &req : server.requests)
            actions << req.value("action");
        ASSERT_EQ(actions.size(), 3) << qPrintable(actions.join(','));
        EXPECT_EQ(actions.first(), QString());
        QStringList lists = actions.mid(1);
        lists.sort();
        EXPECT_EQ(lists, (QStringList{QStringLiteral("get_live_categories"), QStringLiteral("get_live_streams")}));
    }
    EXPECT_EQ(titles[0], titles[1]);
}

// A refresh that stalls mid-answer keeps the last good copy, on screen and
// on disk, and says so once; the next start reads it without the server.
TEST(AccountLibrary, StalledRefreshKeepsTheLastGoodCopy)
{
    QTemporaryDir data;
    ProviderServer server;
    const Account account = accountOf(server);
    QString kept;
    {
        AccountLibrary library(data.path());
        library.setInactivityTimeout(1000);
        ASSERT_EQ(refreshOnce(library, account).channels, 5);
        const QString folder = data.path() + QStringLiteral("/accounts/") + AccountLibrary::idOf(account);
        QFile f(folder + QStringLiteral("/streams.json"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        kept = QString::fromUtf8(f.readAll());
        // No password in what is kept.
        for (const QString &name : QDir(folder).entryList(QDir::Files)) {
            QFile k(folder + QLatin1Char('/') + name);
            ASSERT_TRUE(k.open(QIODevice::ReadOnly));
            EXPECT_FALSE(k.readAll().contains(server.password().toUtf8())) << qPrintable(name);
        }

        server.setStalling(true);
        QSignalSpy changed(&library, &AccountLibrary::changed);
        const Refreshed r = refreshOnce(library, account);
        EXPECT_EQ(r.channels, 5);
        ASSERT_EQ(r.lines.size(), 1);
        EXPECT_TRUE(r.lines.first().contains(QStringLiteral("the kept channels stay"))) << qPrintable(r.lines.first());
        EXPECT_EQ(changed.count(), 0);
        QFile again(folder + QStringLiteral("/streams.json"));
        ASSERT_TRUE(again.open(QIODevice::ReadOnly));
        EXPECT_EQ(QString::fromUtf8(again.readAll()), kept);
        EXPECT_EQ(QDir(folder).entryList({QStringLiteral("*.part")}, QDir::Files).size(), 0);
    }
    server.stop();
    AccountLibrary library(data.path());
    QSignalSpy changed(&library, &AccountLibrary::changed);
    library.add(account);
    ASSERT_TRUE(changed.wait(10000));
    ASSERT_EQ(library.channels().size(), 1u);
    EXPECT_EQ(library.channels().front()->records.size(), 5u);
}

// A panel that sends its stream list a byte at a time is given up on its
// average rate, and meanwhile another account logs in and plays.
TEST(AccountLibrary, ASlowPanelFailsOnItsRateAndHoldsNoOtherAccount)
{
    QTemporaryDir data;
    ProviderServer slow;
    ProviderServer quick;
    slow.setTrickling(true);
    AccountLibrary library(data.path());
    library.setInactivityTimeout(1000);
    library.setRateGrace(3000);
    QStringList lines;
    QObject::connect(&library, &AccountLibrary::message, &library, [&lines](const QString &l) { lines << l; });
    library.add(accountOf(slow));
    library.add(Account{quick.base(), QStringLiteral("other"), quick.password(), {}});
    quick.setAccount(QStringLiteral("other"), quick.password());
    library.refreshAll();
    // The second account's channels come while the first still trickles.
    ASSERT_TRUE(waitUntil([&] { return library.channels().size() == 1; }, 10000));
    EXPECT_TRUE(library.busy());
    ASSERT_TRUE(waitUntil([&] { return !library.busy(); }, 10000));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines.first(), QStringLiteral("Account %1: The panel answers too slowly").arg(AccountLibrary::accountName(accountOf(slow))));
}

// Streams as channels: the category where the country goes, credentials
// percent-encoded in the path, each address once, guide id, logo, number and
// the account's agent beside each.
TEST(AccountLibrary, StreamsBecomeChannels)
{
    const Account account{QStringLiteral("http://panel.example:8080/sub"), QStringLiteral("a b"), QStringLiteral("p/w#1"),
                          QStringLiteral("MyPlayer/2")};
    xtream::AccountInfo info;
    info.allowedOutputFormats = {QStringLiteral("ts")};
    info.server.timezone = QStringLiteral("Asia/Tokyo");
    QList<xtream::Category> categories{{QStringLiteral("7"), QStringLiteral("News; late"), {}}};
    QList<xtream::LiveStream> streams(3);
    streams[0].id = 11;
    streams[0].name = QStringLiteral("One}");
    streams[0].categoryId = QStringLiteral("7");
    streams[0].epgChannelId = QStringLiteral("one.example");
    streams[0].icon = QStringLiteral("http://logo.example/1.png");
    streams[0].number = 4;
    streams[0].archive = true;
    streams[0].archiveDays = 3;
    streams[1] = streams[0]; // the same stream twice: one channel
    streams[2].id = 12;
    streams[2].name = QStringLiteral("Two");
    streams[2].categoryId = QStringLiteral("unknown");

    const auto c = AccountLibrary::channelsOf(account, info, categories, streams);
    ASSERT_EQ(c->records.size(), 2u);
    EXPECT_EQ(c->records[0].title, QByteArray("One);News, late"));
    EXPECT_EQ(c->records[0].address, QByteArray("http://panel.example:8080/sub/live/a%20b/p%2Fw%231/11.ts"));
    EXPECT_EQ(c->records[1].title, QByteArray("Two"));
    EXPECT_EQ(c->extras[0].tvgId, QByteArray("one.example"));
    EXPECT_EQ(c->extras[0].tvgLogo, QByteArray("http://logo.example/1.png"));
    EXPECT_EQ(c->extras[0].channelNumber, 4);
    EXPECT_EQ(c->extras[0].archiveDays, 3);
    EXPECT_EQ(c->extras[1].archiveDays, 0);
    // The archive in the panel's own form, its dates in the server's zone.
    ASSERT_TRUE(c->extras[0].catchup);
    EXPECT_EQ(c->extras[0].catchup->kind, QByteArray("xc"));
    EXPECT_EQ(c->extras[0].catchup->days, 3);
    EXPECT_EQ(c->extras[0].catchup->timeZone, QByteArray("Asia/Tokyo"));
    EXPECT_FALSE(c->extras[1].catchup);
    ASSERT_EQ(c->extras[0].headers.size(), 1u);
    EXPECT_EQ(c->extras[0].headers[0].value, QByteArray("MyPlayer/2"));
    EXPECT_EQ(c->firstRow.value(c->records[1].address), 1);
}

// Groups come in the order of the panel's categories, not of the stream
// list; within a group the stream list's order stays.
TEST(AccountLibrary, GroupsFollowTheCategoriesOrder)
{
    const Account account{QStringLiteral("http://panel.example"), QStringLiteral("u"), QStringLiteral("p"), {}};
    xtream::AccountInfo info;
    const QList<xtream::Category> categories{{QStringLiteral("30"), QStringLiteral("Sport"), {}},
                                             {QStringLiteral("10"), QStringLiteral("News"), {}},
                                             {QStringLiteral("20"), QStringLiteral("Kids"), {}}};
    const std::pair<int, const char *> list[] = {{1, "10"}, {2, "20"}, {3, "none"}, {4, "30"}, {5, "10"}, {6, "30"}};
    QList<xtream::LiveStream> streams;
    for (const auto &[id, category] : list) {
        xtream::LiveStream s;
        s.id = id;
        s.name = QStringLiteral("C%1").arg(id);
        s.categoryId = QString::fromLatin1(category);
        streams << s;
    }
    const auto c = AccountLibrary::channelsOf(account, info, categories, streams);
    QStringList titles;
    for (const Channel &r : c->records)
        titles << QString::fromUtf8(r.title);
    EXPECT_EQ(titles.join(QLatin1Char(' ')), QStringLiteral("C4;Sport C6;Sport C1;News C5;News C2;Kids C3"));
    for (size_t row = 0; row < c->records.size(); ++row)
        EXPECT_EQ(c->firstRow.value(c->records[row].address), qsizetype(row));
}
