#pragma once

#include "accounts/account.h"
#include "accounts/xtreamparser.h"
#include "catalogue/sourcechannels.h"
#include "platform/fetch.h"

#include <QFutureWatcher>
#include <QObject>
#include <QSet>
#include <QString>
#include <memory>
#include <vector>


// The viewer's provider accounts as sources of channels beside playlists.
// Each account's last good answers are kept on disk and read at start-up
// (no network needed); a refresh logs in, then asks for the categories and
// all live streams at once (two requests in flight, never one per channel)
// and replaces the kept copy only when both came whole.
//
//   $XDG_DATA_HOME/vistrel/accounts/<id>/login.json
//                                        categories.json
//                                        streams.json
//
// Passwords are not kept here (see PasswordStore); the kept answers hold
// none. Reading runs on a worker thread; results arrive as changed().
class AccountLibrary : public QObject
{
    Q_OBJECT
public:
    // Limits of one answer: lists of 100,000 streams (30 MB) are common, so
    // the total time is generous; a panel that trickles an answer fails on
    // its average rate once the grace time is over.
    static constexpr int InactivityTimeoutMs = 15000;
    static constexpr int TotalTimeoutMs = 10 * 60 * 1000;
    static constexpr qint64 MinimumRate = 2048; // bytes per second
    static constexpr int RateGraceMs = 30000;
    static constexpr int ConnectTimeoutMs = 15000;
    static constexpr qint64 MaxLoginBytes = 1024 * 1024;

    struct Status
    {
        Account account;           // password included: for the owner only
        xtream::AccountInfo info;  // the last login's answer (kept or fresh)
        int channelCount = 0;
        bool refreshing = false;
        QString problem;           // one line, empty when all is well
    };

    explicit AccountLibrary(const QString &dataDir, QObject *parent = nullptr);
    ~AccountLibrary() override;
    // For the next requests (tests of a stalling panel).
    void setInactivityTimeout(int ms) { m_inactivityTimeoutMs = ms; }
    void setRateGrace(int ms) { m_rateGraceMs = ms; }

    // A stable name of an account's folder: the server and user name hashed.
    static QString idOf(const Account &account);
    // How an account is named to the viewer: "user@host".
    static QString accountName(const Account &account);

    // Known at once; its kept channels are read and follow as changed().
    // Adding an account already known replaces its password and agent.
    void add(const Account &account);
    // The account known as id becomes account (another password, agent,
    // even server or user) only once a login with the new details is let
    // in: a mistyped password never replaces a working one. Either way the
    // outcome comes as replaced() or one message() line.
    void replaceAfterLogin(const QString &id, const Account &account);
    bool contains(const QString &id) const { return entry(id) != nullptr; }
    void remove(const QString &id);
    QList<Account> accounts() const;
    QList<Status> statuses() const;

    // Asks every account's panel once per run, each account on its own.
    void refreshAll();
    void refresh(const QString &id);
    // Work under way: a login, a list read, or a copy being kept on disk.
    bool busy() const;
    // One line of an account's state: status, expiry, connections, or what
    // is wrong.
    static QString statusLine(const Status &status);

    std::vector<SourceChannelsPtr> channels() const;
    const ChannelExtras *extrasFor(const QByteArray &address) const;
    // The guide of every account (xmltv.php), with its user agent.
    struct GuideSource
    {
        QString address;
        QString userAgent;
    };
    std::vector<GuideSource> guideSources() const;
    // An account's channels as a playlist would give them: titles with the
    // category where the country is, play addresses built from the account,
    // the guide id, logo, number and user agent beside them.
    static SourceChannelsPtr channelsOf(const Account &account, const xtream::AccountInfo &info,
                                                   const QList<xtream::Category> &categories,
                                                   const QList<xtream::LiveStream> &streams);

signals:
    void changed();
    // Status, expiry or connections of an account changed.
    void statusChanged();
    void progress(const QString &text, int percent);
    // One line for the viewer: a failed refresh, an expired account.
    void message(const QString &line);
    // The account known as oldId is now account (its id may differ).
    void replaced(const QString &oldId, const Account &account);

private:
    struct Entry;
    struct Outcome;
    struct Keep;

    Entry *entry(const QString &id) const;
    QString folderOf(const QString &id) const;
    void refreshEnded(const QString &id);
    void startLogin(Entry *e);
    void login_finished(Entry *e, const Fetch::Result &result);
    void list_finished(Entry *e);
    void readInBackground(Entry *e, bool fromKept);
    void worker_finished();
    void readNext();
    void refreshFailed(Entry *e, const QString &why);
    void keepCopy(const Keep &keep);


    QString m_dataDir;
    int m_inactivityTimeoutMs = InactivityTimeoutMs;
    int m_rateGraceMs = RateGraceMs;
    std::vector<std::unique_ptr<Entry>> m_entries;
    QSet<QString> m_refreshing; // logins and list reads under way
    QFutureWatcher<std::shared_ptr<Outcome>> m_watcher;
    struct Pending
    {
        QString id;
        bool fromKept = false;
    };
    std::vector<Pending> m_pendingReads; // waiting for the worker, one at a time
    QSet<QString> m_refreshedThisRun;
    QList<QFuture<void>> m_keeping;
    // Logins that decide whether an account's new details replace its own.
    QSet<Fetch *> m_trials;
};
