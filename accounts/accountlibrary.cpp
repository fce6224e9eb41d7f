/*
 * Keeps provider accounts in memory and on disk, one folder per account under dataDir/accounts. A
 * refresh runs as a chain: login, then the category and stream lists fetched side by side, with
 * the streams written straight to a .part file. When both lists end, one read on a single worker
 * thread parses them into channels. Further reads wait in m_pendingReads and are started one at a
 * time from worker_finished. A fresh list that parses whole is then written as the kept copy on
 * its own thread, and adding an account reads that copy first. statusChanged, changed, progress
 * and message report each step to the UI.
 */
#include "accounts/accountlibrary.h"

#include "accounts/accountaddress.h"
#include "platform/atomicfile.h"
#include "platform/fetch.h"
#include "platform/freedmemory.h"
#include "platform/logging.h"
#include "catalogue/cataloguefile.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QSet>
#include <QTimeZone>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <climits>
#include <numeric>

namespace {

// These are the three files kept in each account's folder; the login copy is stored without
// credentials.
const QString LoginFile = QStringLiteral("login.json");
const QString CategoriesFile = QStringLiteral("categories.json");
const QString StreamsFile = QStringLiteral("streams.json");

// An empty agent means DefaultUserAgent; otherwise the viewer's agent is sent as UTF-8.
QByteArray agentOf(const Account &a)
{
    return a.userAgent.isEmpty() ? QByteArray(DefaultUserAgent) : a.userAgent.toUtf8();
}

// Every request made by the library goes through here; only the reply cap and the inactivity and
// slow-rate grace timings vary by caller.
void setLimits(Fetch *f, const Account &a, qint64 maxBytes, int inactivityMs, int graceMs)
{
    f->setConnectTimeout(AccountLibrary::ConnectTimeoutMs);
    f->setTransferTimeout(AccountLibrary::TotalTimeoutMs);
    f->setInactivityTimeout(inactivityMs);
    // A byte now and then is not silence, but no answer either.
    f->setMinimumRate(AccountLibrary::MinimumRate, graceMs);
    f->setMaxReplySize(maxBytes);
    f->setUserAgent(agentOf(a));
}

// Why a request failed, for the viewer: the panel's refusal in its words,
// else the transfer's own reason.
QString failure(const Fetch::Result &r)
{
    // An HTTP status of 400 or above is described by the status alone, ahead of any transport
    // reason.
    if (r.status >= 400)
        return xtream::refusalLine(r.status);
    if (r.failure == Fetch::Result::Failure::TooSlow)
        return AccountLibrary::tr("The panel answers too slowly");
    return r.error;
}

// Panels repeat the user name and password in user_info; the kept copy
// needs neither.
QByteArray withoutCredentials(const QByteArray &login)
{
    // A body that is not a JSON object yields an empty object, so the result is then
    // {"user_info":{}}.
    QJsonDocument doc = QJsonDocument::fromJson(login);
    QJsonObject root = doc.object();
    QJsonObject user = root.value(QLatin1String("user_info")).toObject();
    user.remove(QLatin1String("password"));
    user.remove(QLatin1String("username"));
    root.insert(QLatin1String("user_info"), user);
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

} // namespace

// Holds the state of one account. Its three fetches are created on first use, reused by later
// refreshes and freed in remove. The Done flags and results let the two list fetches meet in
// list_finished.
struct AccountLibrary::Entry
{
    Account account;
    xtream::AccountInfo info;
    SourceChannelsPtr channels;
    bool refreshing = false;
    QString problem;
    // One refresh: the login, then the two lists side by side.
    Fetch *login = nullptr;
    Fetch *categories = nullptr;
    Fetch *streams = nullptr;
    // Holds a usable login's body until readInBackground passes it to the worker.
    QByteArray loginBody;
    Fetch::Result categoriesResult;
    Fetch::Result streamsResult;
    bool categoriesDone = false;
    bool streamsDone = false;
    // The .part file the streams are written to; it is empty when no fresh list is pending.
    QString streamsDownload;
};

// Holds what a fresh, fully parsed answer leaves for keepCopy to write.
struct AccountLibrary::Keep
{
    QString download; // the fresh list, to become the kept one
    QString folder;
    QByteArray categories;
    QByteArray login;
};

// What the worker hands back: ok with channels, or an error. keep is filled only for a fresh
// answer.
struct AccountLibrary::Outcome
{
    Keep keep;
    QString id;
    bool fromKept = false;
    bool ok = false;
    QString error;
    xtream::AccountInfo info;
    SourceChannelsPtr channels;
};

AccountLibrary::AccountLibrary(const QString &dataDir, QObject *parent)
    : QObject(parent)
    , m_dataDir(dataDir + QStringLiteral("/accounts"))
{
    // With a single watcher, at most one read runs at a time.
    connect(&m_watcher, &QFutureWatcherBase::finished, this, &AccountLibrary::worker_finished);
}

AccountLibrary::~AccountLibrary()
{
    // Kept copies being written are let finish whole.
    m_watcher.waitForFinished();
    for (QFuture<void> &f : m_keeping)
        f.waitForFinished();
}

// Example: server and user are joined by a newline, hashed with SHA-1, and the first 16 hex
// characters are kept. The password and agent play no part, so changing them keeps the id and the
// folder.
QString AccountLibrary::idOf(const Account &account)
{
    const QByteArray key = account.server.toUtf8() + '\n' + account.user.toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex().left(16));
}

// Linear search that recomputes each id; returns null when no account has it.
AccountLibrary::Entry *AccountLibrary::entry(const QString &id) const
{
    for (const auto &e : m_entries) {
        if (idOf(e->account) == id)
            return e.get();
    }
    return nullptr;
}

QString AccountLibrary::folderOf(const QString &id) const
{
    return m_dataDir + QLatin1Char('/') + id;
}

// Gives "user@host" for messages; the port and path are left out.
QString AccountLibrary::accountName(const Account &account)
{
    return account.user + QLatin1Char('@') + QUrl(account.server).host();
}

// An account whose server and user are already known replaces the stored one in place and rereads
// its kept copy, without statusChanged. add never fetches; only refresh does.
void AccountLibrary::add(const Account &account)
{
    logging::addSecret(account.password);
    const QString id = idOf(account);
    if (Entry *e = entry(id)) {
        e->account = account;
        readInBackground(e, true); // addresses hold the password
        return;
    }
    auto e = std::make_unique<Entry>();
    e->account = account;
    Entry *raw = e.get();
    m_entries.push_back(std::move(e));
    readInBackground(raw, true);
    emit statusChanged();
}

// Logs in with the new account first and changes nothing unless the panel answers and the account
// is usable. An unknown id is simply added and refreshed.
void AccountLibrary::replaceAfterLogin(const QString &id, const Account &account)
{
    if (!entry(id)) {
        add(account);
        refresh(idOf(account));
        return;
    }
    logging::addSecret(account.password);
    // m_trials holds the trial so busy() counts it until it finishes.
    auto *trial = new Fetch(this);
    m_trials.insert(trial);
    setLimits(trial, account, MaxLoginBytes, m_inactivityTimeoutMs, m_rateGraceMs);
    connect(trial, &Fetch::finished, this, [this, trial, id, account](const Fetch::Result &r) {
        m_trials.remove(trial);
        trial->deleteLater();
        const QString name = accountName(account);
        QString why;
        xtream::AccountInfo info;
        if (r.failed) {
            why = failure(r);
        } else {
            info = xtream::parseLogin(r.body, QDateTime::currentSecsSinceEpoch(), &why);
            if (info.ok && !info.usable())
                why = info.problem();
        }
        // The entry is looked up again because it may have been removed while the login ran; the
        // message then says so.
        Entry *old = entry(id);
        if (!why.isEmpty() || !old) {
            emit message(tr("Account %1 not changed: %2").arg(name, why.isEmpty() ? tr("it was removed") : why));
            // Progress ends only when no refresh is running, so another account's progress is not
            // cut short.
            if (m_refreshing.isEmpty())
                emit progress(QString(), 100);
            return;
        }
        const QString newId = idOf(account);
        // With the same server and user, the entry and its kept folder stay and only the
        // credentials change. Otherwise any other entry already holding the new id is removed
        // first, so that add creates a fresh entry rather than updating it.
        if (newId == id) {
            old->account = account;
        } else {
            if (Entry *clash = entry(newId); clash && clash != old)
                remove(newId);
            // The old one's kept answers no longer belong to anyone.
            remove(id);
            add(account);
        }
        emit replaced(id, account);
        // add alone only rereads kept files; the refresh fetches the lists with the new
        // credentials.
        refresh(newId);
        emit statusChanged();
    });
    emit progress(tr("Logging in to %1").arg(accountName(account)), -1);
    trial->start(accountaddress::apiUrl(account.server, account.user, account.password));
}

// Aborts the entry's fetches, deletes a half-written download and the account's folder. A read
// already on the worker finishes; worker_finished then finds no entry and deletes its download,
// and readNext drops queued reads for the id.
void AccountLibrary::remove(const QString &id)
{
    const auto it = std::find_if(m_entries.begin(), m_entries.end(),
                                 [&id](const auto &e) { return idOf(e->account) == id; });
    if (it == m_entries.end())
        return;
    // Their connections hold the entry: gone with it.
    for (Fetch *f : {(*it)->login, (*it)->categories, (*it)->streams}) {
        if (f) {
            f->abort();
            f->deleteLater();
        }
    }
    if (!(*it)->streamsDownload.isEmpty())
        QFile::remove((*it)->streamsDownload);
    m_entries.erase(it);
    // Takes the id out of m_refreshing so busy() and the final progress don't wait for it.
    refreshEnded(id);
    QDir(folderOf(id)).removeRecursively();
    emit changed();
    emit statusChanged();
}

QList<Account> AccountLibrary::accounts() const
{
    QList<Account> out;
    for (const auto &e : m_entries)
        out << e->account;
    return out;
}

QList<AccountLibrary::Status> AccountLibrary::statuses() const
{
    QList<Status> out;
    for (const auto &e : m_entries) {
        Status s;
        s.account = e->account;
        s.info = e->info;
        s.channelCount = e->channels ? int(e->channels->records.size()) : 0;
        s.refreshing = e->refreshing;
        s.problem = e->problem;
        out << s;
    }
    return out;
}

bool AccountLibrary::busy() const
{
    // A copy still being kept counts: its files are not all there yet.
    const bool keeping = std::any_of(m_keeping.cbegin(), m_keeping.cend(), [](const QFuture<void> &f) { return !f.isFinished(); });
    return keeping || !m_refreshing.isEmpty() || m_watcher.isRunning() || !m_pendingReads.empty()
           || !m_trials.isEmpty();
}

// Skips every account already refreshed in this run, whether through refreshAll or refresh.
void AccountLibrary::refreshAll()
{
    for (const auto &e : m_entries) {
        const QString id = idOf(e->account);
        if (!m_refreshedThisRun.contains(id))
            refresh(id);
    }
}

// An unknown id or one already refreshing is ignored, so one account never has two logins running.
void AccountLibrary::refresh(const QString &id)
{
    Entry *e = entry(id);
    if (!e || m_refreshing.contains(id))
        return;
    m_refreshedThisRun.insert(id);
    // Each account on its own: a slow panel never holds up another's.
    m_refreshing.insert(id);
    startLogin(e);
}

// Example: not refreshing, status "Active", expiresUtc 0, maxConnections 0 and one channel give
// "Active · never expires · 1 channel". Account details appear only once a login parsed (info.ok).
QString AccountLibrary::statusLine(const Status &s)
{
    QStringList parts;
    if (s.refreshing)
        parts << tr("Refreshing…");
    if (s.info.ok) {
        parts << (s.info.status.isEmpty() ? tr("Status unknown") : s.info.status);
        if (s.info.expiresUtc > 0) {
            const QDate day = QDateTime::fromSecsSinceEpoch(s.info.expiresUtc, QTimeZone::utc()).date();
            parts << tr("expires %1").arg(day.toString(Qt::ISODate));
        } else {
            parts << tr("never expires");
        }
        if (s.info.maxConnections > 0)
            parts << tr("connections %1 of %2").arg(s.info.activeConnections).arg(s.info.maxConnections);
    }
    parts << (s.channelCount == 1 ? tr("1 channel") : tr("%1 channels").arg(QLocale().toString(s.channelCount)));
    if (!s.problem.isEmpty())
        parts << s.problem;
    return parts.join(QStringLiteral(" · "));
}

void AccountLibrary::refreshEnded(const QString &id)
{
    // QSet::remove is true only when the id was there, so the final progress is sent once, when
    // the last running refresh ends.
    if (m_refreshing.remove(id) && m_refreshing.isEmpty())
        emit progress(QString(), 100);
}

void AccountLibrary::startLogin(Entry *e)
{
    e->refreshing = true;
    // Clears the meeting flags and results of an earlier refresh before the new login starts.
    e->categoriesDone = e->streamsDone = false;
    e->categoriesResult = {};
    e->streamsResult = {};
    emit statusChanged();
    emit progress(tr("Logging in to %1").arg(accountName(e->account)), -1);
    if (!e->login)
        e->login = new Fetch(this);
    setLimits(e->login, e->account, MaxLoginBytes, m_inactivityTimeoutMs, m_rateGraceMs);
    // The reused fetch keeps its earlier connections; dropping them first means each finished
    // signal calls login_finished once.
    disconnect(e->login, nullptr, this, nullptr);
    connect(e->login, &Fetch::finished, this, [this, e](const Fetch::Result &r) {
        login_finished(e, r);
    });
    e->login->start(accountaddress::apiUrl(e->account.server, e->account.user, e->account.password));
}

// One line for a refresh that did not bring channels; the next account's
// turn.
void AccountLibrary::refreshFailed(Entry *e, const QString &why)
{
    const QString name = accountName(e->account);
    e->refreshing = false;
    e->problem = why;
    // A failure never clears channels from an earlier read; the message only says whether any
    // stay.
    const bool kept = e->channels && !e->channels->records.empty();
    emit message(kept ? tr("Account %1: %2; the kept channels stay.").arg(name, why) : tr("Account %1: %2").arg(name, why));
    emit statusChanged();
    refreshEnded(idOf(e->account));
}

void AccountLibrary::login_finished(Entry *e, const Fetch::Result &r)
{
    const QString name = accountName(e->account);
    if (r.failed) {
        refreshFailed(e, failure(r));
        return;
    }
    // A login answer is a few hundred bytes (at most MaxLoginBytes): read here.
    QString parseError;
    const xtream::AccountInfo info = xtream::parseLogin(r.body, QDateTime::currentSecsSinceEpoch(), &parseError);
    if (!info.ok) {
        refreshFailed(e, parseError);
        return;
    }
    e->info = info;
    // An answer that parses but isn't usable ends the refresh, while e->info already holds it for
    // the status line.
    if (!info.usable()) {
        refreshFailed(e, info.problem());
        return;
    }
    e->loginBody = r.body;
    e->problem = info.problem(); // what is amiss while it plays
    if (!e->problem.isEmpty())
        emit message(tr("Account %1: %2").arg(name, e->problem));
    emit statusChanged();
    emit progress(tr("Reading the channels of %1").arg(name), -1);

    // The two lists side by side; the streams straight to a file that
    // becomes the kept copy.
    const QString id = idOf(e->account);
    // The folder must exist before the streams fetch writes its .part file into it.
    QDir().mkpath(folderOf(id));
    if (!e->categories)
        e->categories = new Fetch(this);
    if (!e->streams)
        e->streams = new Fetch(this);
    setLimits(e->categories, e->account, xtream::MaxAnswerBytes, m_inactivityTimeoutMs, m_rateGraceMs);
    setLimits(e->streams, e->account, xtream::MaxAnswerBytes, m_inactivityTimeoutMs, m_rateGraceMs);
    // Each refresh gets a new random file name, so two refreshes never share a download file.
    e->streamsDownload = folderOf(id) + QStringLiteral("/streams-%1.part").arg(QUuid::createUuid().toString(QUuid::Id128));
    e->streams->setBodyFile(e->streamsDownload);
    disconnect(e->categories, nullptr, this, nullptr);
    disconnect(e->streams, nullptr, this, nullptr);
    // Each result is stored with its flag set; list_finished goes on only after both, whichever
    // ends last.
    connect(e->categories, &Fetch::finished, this, [this, e](const Fetch::Result &r) {
        e->categoriesResult = r;
        e->categoriesDone = true;
        list_finished(e);
    });
    connect(e->streams, &Fetch::finished, this, [this, e](const Fetch::Result &r) {
        e->streamsResult = r;
        e->streamsDone = true;
        list_finished(e);
    });
    // The percentage comes from the streams only: 15000000 of 60000000 bytes gives 25. With no
    // known total it is -1.
    connect(e->streams, &Fetch::progress, this, [this, name](qint64 received, qint64 total) {
        emit progress(tr("Reading the channels of %1").arg(name),
                      total > 0 ? int(received * 100 / total) : -1);
    });
    const Account &a = e->account;
    e->categories->start(accountaddress::apiUrl(a.server, a.user, a.password, QStringLiteral("get_live_categories")));
    e->streams->start(accountaddress::apiUrl(a.server, a.user, a.password, QStringLiteral("get_live_streams")));
}

void AccountLibrary::list_finished(Entry *e)
{
    if (!e->categoriesDone || !e->streamsDone)
        return;
    const Fetch::Result &c = e->categoriesResult;
    const Fetch::Result &s = e->streamsResult;
    // Either failure deletes the partial streams file; a categories failure is reported ahead of a
    // streams failure.
    if (c.failed || s.failed) {
        QFile::remove(e->streamsDownload);
        refreshFailed(e, c.failed ? failure(c) : failure(s));
        return;
    }
    readInBackground(e, false);
}

// Kept copies or a fresh answer, parsed and turned into channels on a
// worker; a fresh answer becomes the kept copy only when it parses whole.
void AccountLibrary::readInBackground(Entry *e, bool fromKept)
{
    const QString id = idOf(e->account);
    // While a read runs, the request is queued at most once per id and kind.
    if (m_watcher.isRunning()) {
        const bool queued = std::any_of(m_pendingReads.begin(), m_pendingReads.end(),
                                        [&](const Pending &p) { return p.id == id && p.fromKept == fromKept; });
        if (!queued)
            m_pendingReads.push_back({id, fromKept});
        return;
    }
    // The worker gets only these copies, neither the entry nor this, so removing the account
    // meanwhile cannot reach it.
    const QString folder = folderOf(id);
    const Account account = e->account;
    const xtream::AccountInfo info = e->info;
    const QByteArray loginBody = fromKept ? QByteArray() : e->loginBody;
    const QByteArray categoriesBody = fromKept ? QByteArray() : e->categoriesResult.body;
    const QString download = fromKept ? QString() : e->streamsDownload;
    // Once copied, the bodies are freed in the entry.
    if (!fromKept) {
        e->loginBody.clear();
        e->categoriesResult.body.clear();
    }
    m_watcher.setFuture(QtConcurrent::run([=]() -> std::shared_ptr<Outcome> {
        auto out = std::make_shared<Outcome>();
        out->id = id;
        out->fromKept = fromKept;
        QByteArray categoriesJson = categoriesBody;
        QFile streamsFile(fromKept ? folder + QLatin1Char('/') + StreamsFile : download);
        if (fromKept) {
            QFile login(folder + QLatin1Char('/') + LoginFile);
            // With no login.json, the outcome is neither ok nor an error, and worker_finished only
            // sends statusChanged.
            if (!login.open(QIODevice::ReadOnly))
                return out; // nothing kept yet: not an error
            out->info = xtream::parseLogin(login.read(AccountLibrary::MaxLoginBytes), QDateTime::currentSecsSinceEpoch());
            QFile categories(folder + QLatin1Char('/') + CategoriesFile);
            if (categories.open(QIODevice::ReadOnly))
                categoriesJson = categories.read(xtream::MaxAnswerBytes + 1);
        } else {
            out->info = info;
        }
        if (!streamsFile.open(QIODevice::ReadOnly)) {
            out->error = streamsFile.errorString();
            return out;
        }
        // Mapped, not read: the 30 MB of a large list are never copied.
        const qint64 size = streamsFile.size();
        // The file is mapped only when it holds 1 to MaxAnswerBytes bytes; otherwise it is read,
        // up to one byte past the limit. fromRawData copies nothing, so streamsJson must not
        // outlive streamsFile, which is declared first and destroyed last.
        uchar *mapped = size > 0 && size <= xtream::MaxAnswerBytes ? streamsFile.map(0, size) : nullptr;
        const QByteArray streamsJson =
            mapped ? QByteArray::fromRawData(reinterpret_cast<const char *>(mapped), qsizetype(size))
                   : streamsFile.read(xtream::MaxAnswerBytes + 1);
        QString error;
        int skipped = 0;
        const QList<xtream::LiveStream> streams = xtream::parseLiveStreams(streamsJson, &error, &skipped);
        // Any list error fails the whole read, and a fresh download is deleted; entries that are
        // only skipped don't fail it.
        if (!error.isEmpty()) {
            out->error = error;
            if (!fromKept)
                QFile::remove(download);
            return out;
        }
        // Categories only name the groups: a list without them still plays.
        const QList<xtream::Category> categories = xtream::parseCategories(categoriesJson);
        // For a kept read, out->info comes from the kept login, so channel addresses use its
        // allowed formats.
        out->channels = AccountLibrary::channelsOf(account, out->info, categories, streams);
        out->ok = true;
        if (skipped > 0)
            qCInfo(lcCatalogue) << "account list: skipped" << skipped << "entries without a stream id";
        if (!fromKept) {
            // Kept after the channels are shown: writing and syncing 30 MB
            // is no reason to wait.
            out->keep.download = download;
            out->keep.folder = folder;
            out->keep.categories = categoriesJson;
            out->keep.login = loginBody;
        }
        freedmemory::release();
        return out;
    }));
}

void AccountLibrary::keepCopy(const Keep &keep)
{
    // The download is moved into place before the categories and the login are written, each
    // atomically. If a step fails, the download is deleted; files already replaced stay.
    m_keeping.append(QtConcurrent::run([keep] {
        QString error;
        if (!moveFileAtomically(keep.download, keep.folder + QLatin1Char('/') + StreamsFile, &error)
            || !writeFileAtomically(keep.folder + QLatin1Char('/') + CategoriesFile, keep.categories, &error)
            || !writeFileAtomically(keep.folder + QLatin1Char('/') + LoginFile, withoutCredentials(keep.login), &error)) {
            qCWarning(lcCatalogue) << "account copy not kept:" << error;
            QFile::remove(keep.download);
        }
    }));
    // Finished futures are pruned on each new copy, so the list holds only those still running or
    // just ended.
    m_keeping.removeIf([](const QFuture<void> &f) { return f.isFinished(); });
}

void AccountLibrary::worker_finished()
{
    const std::shared_ptr<Outcome> out = m_watcher.result();
    Entry *e = out ? entry(out->id) : nullptr;
    if (out && out->ok && !out->keep.download.isEmpty()) {
        // An account removed meanwhile keeps nothing.
        if (e)
            keepCopy(out->keep);
        else
            QFile::remove(out->keep.download);
    }
    if (e) {
        // A kept read sets info only while no login has been checked (checkedUtc 0); a fresh read
        // always sets it.
        if (out->ok) {
            e->channels = out->channels;
            if (out->fromKept && e->info.checkedUtc == 0)
                e->info = out->info; // a fresh login, if any, knows better
            else if (!out->fromKept)
                e->info = out->info;
        }
        if (!out->fromKept) {
            e->streamsDownload.clear();
            // A fresh read that failed ends the refresh through refreshFailed; the queue still
            // moves on.
            if (!out->ok) {
                refreshFailed(e, out->error);
                return readNext();
            }
            // On success the refresh ends here, and the problem line reflects the fresh info.
            e->refreshing = false;
            e->problem = e->info.problem();
        } else if (out->ok && e->problem.isEmpty()) {
            // An account known to be expired says so from its kept answer.
            e->problem = out->info.problem();
        }
        if (out->ok)
            emit changed();
        emit statusChanged();
        // Only fresh reads belong to a refresh; kept reads were never in m_refreshing.
        if (!out->fromKept)
            refreshEnded(out->id);
    }
    readNext();
}

// Works first in, first out. A queued read whose account is gone is dropped.
void AccountLibrary::readNext()
{
    if (m_pendingReads.empty() || m_watcher.isRunning())
        return;
    const Pending next = m_pendingReads.front();
    m_pendingReads.erase(m_pendingReads.begin());
    if (Entry *n = entry(next.id))
        readInBackground(n, next.fromKept);
}

// Accounts with no channels, or an empty list, are left out.
std::vector<SourceChannelsPtr> AccountLibrary::channels() const
{
    std::vector<SourceChannelsPtr> out;
    for (const auto &e : m_entries) {
        if (e->channels && !e->channels->records.empty())
            out.push_back(e->channels);
    }
    return out;
}

// The first account whose list holds the address wins. The pointer is into that account's extras
// and stays valid only while that SourceChannels lives.
const ChannelExtras *AccountLibrary::extrasFor(const QByteArray &address) const
{
    for (const auto &e : m_entries) {
        if (!e->channels)
            continue;
        const qsizetype row = e->channels->firstRow.value(address, -1);
        if (row >= 0)
            return &e->channels->extras[size_t(row)];
    }
    return nullptr;
}

// There is one guide source per account, whether or not its channels loaded, sent with the same
// agent as its requests.
std::vector<AccountLibrary::GuideSource> AccountLibrary::guideSources() const
{
    std::vector<GuideSource> out;
    for (const auto &e : m_entries) {
        const Account &a = e->account;
        out.push_back({accountaddress::guideUrl(a.server, a.user, a.password), QString::fromUtf8(agentOf(a))});
    }
    return out;
}

// Example: categories A then B, and streams x(B), y(none), z(A), w(B), give z, x, w, y. Unknown
// categories rank INT_MAX, and the stable sort keeps stream order within a group.
SourceChannelsPtr AccountLibrary::channelsOf(const Account &account, const xtream::AccountInfo &info,
                                                        const QList<xtream::Category> &categories,
                                                        const QList<xtream::LiveStream> &streams)
{
    auto out = std::make_shared<SourceChannels>();
    out->address = account.server;
    QHash<QString, QByteArray> groups;
    QHash<QString, int> rank;
    for (const xtream::Category &c : categories) {
        groups.insert(c.id, cataloguefile::safeText(c.name.toUtf8()).trimmed());
        rank.insert(c.id, int(rank.size()));
    }
    // The groups in the panel's order of categories (the order its own
    // apps show), each group's channels in the stream list's order; those
    // of no known category last.
    std::vector<int> order(size_t(streams.size()));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return rank.value(streams[a].categoryId, INT_MAX) < rank.value(streams[b].categoryId, INT_MAX);
    });
    const RequestHeader agent{QByteArrayLiteral("User-Agent"), agentOf(account)};
    // One declaration per archive length, shared by the account's channels.
    QHash<int, std::shared_ptr<const CatchupDeclaration>> archives;
    const QByteArray zone = info.server.zoneId();
    out->records.reserve(size_t(streams.size()));
    out->extras.reserve(size_t(streams.size()));
    out->firstRow.reserve(streams.size());
    for (int i : order) {
        const xtream::LiveStream &s = streams[i];
        const QByteArray address = cataloguefile::safeAddress(
            accountaddress::liveStreamUrl(account.server, account.user, account.password, s.id, info.allowedOutputFormats)
                .toUtf8());
        // A stream with no address (an id that isn't positive, or empty after safeAddress) is
        // skipped, as is any later repeat of an address, so each address has one row.
        if (address.isEmpty() || out->firstRow.contains(address))
            continue;
        QByteArray title = cataloguefile::safeText(s.name.toUtf8());
        const QByteArray group = groups.value(s.categoryId);
        // The group follows the name after ";", e.g. "News One;World".
        if (!group.isEmpty())
            title.append(';').append(group);
        // records and extras grow together, so a firstRow index also picks the matching extras.
        out->firstRow.insert(address, qsizetype(out->records.size()));
        out->records.push_back({title, address, QByteArray(), QByteArray()});
        ChannelExtras x;
        x.tvgId = s.epgChannelId.toUtf8();
        x.tvgLogo = s.icon.toUtf8();
        x.channelNumber = s.number;
        // Archive days count only when the stream's archive flag is set.
        x.archiveDays = s.archive ? s.archiveDays : 0;
        if (x.archiveDays > 0) {
            // This is a reference into the hash: the first channel with this length creates the
            // declaration, and later ones share it.
            std::shared_ptr<const CatchupDeclaration> &archive = archives[x.archiveDays];
            if (!archive)
                archive = std::make_shared<CatchupDeclaration>(CatchupDeclaration{"xc", {}, x.archiveDays, 0, zone});
            x.catchup = archive;
        }
        // Every channel carries the account's User-Agent header for its own requests.
        x.headers.push_back(agent);
        out->extras.push_back(std::move(x));
    }
    return out;
}
