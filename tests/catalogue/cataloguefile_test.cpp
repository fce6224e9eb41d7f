/*
 * Exercises the catalogue file's parsing helpers, write, storeReply and address. The local
 * admitted helper mirrors a load by keeping the first four fields of each record that has at least
 * four, so the write tests compare what a load admits before and after the text passes through the
 * file on disk. Each storeReply case starts from an old file, so a refused reply can be checked to
 * leave it byte for byte. Two failure tests, one on a tiny mounted file system and one under a
 * file size limit in a forked child, require a failed write to leave the old file and no other
 * file.
 */
#include "catalogue/cataloguefile.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace cataloguefile;

namespace {

using Row = QList<QByteArray>; // title, address, type, mark

// The same noise every run.
QByteArray randomBytes(int size)
{
    // A fixed seed of 42 gives the same bytes on every run, so a failure on the random-bytes case
    // repeats.
    QRandomGenerator random(42);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &c : bytes)
        c = char(random.bounded(256));
    return bytes;
}

// The rows a load admits from catalogue text.
QList<Row> admitted(const QByteArray &text)
{
    QList<Row> out;
    for (const QByteArray &r : records(text)) {
        const QList<QByteArray> f = fields(r);
        // Records with fewer than four fields are skipped and fields past the fourth are cut off,
        // so "t`u`p`1`extra" admits t, u, p and 1.
        if (f.size() >= 4)
            out << f.mid(0, 4);
    }
    return out;
}

// Undoes admitted for clean rows: fields are joined with ` and records with }, with no trailing
// separator.
QByteArray join(const QList<Row> &rows)
{
    QList<QByteArray> recs;
    for (const Row &r : rows)
        recs << r.join('`');
    return recs.join('}');
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    // A missing file reads as marker text rather than as empty, so it cannot pass for an empty
    // catalogue.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace

TEST(CatalogueFile, ReadsTheFirstItemAsASequentialReadDoes)
{
    const struct { QByteArray file; QByteArray item; } cases[] = {
        {"a`b`c`d\r\nignored", "a`b`c`d"},
        {"a`b,c`d\r\n", "a`b"},                             // comma cuts
        {"a`b\nsecond line", "a`b"},                        // LF alone ends it too
        {"\"a`b,c`d}e`f`g`h\"\r\n", "a`b,c`d}e`f`g`h"},     // quoted: past commas
        {"\"one\r\ntwo\"\r\n", "one\r\ntwo"},               // quoted: past line breaks
        {"\"unterminated, to the end", "unterminated, to the end"},
        {"", ""},
        {"\r\n", ""},
        {" lead`x`y`z\r\n", " lead`x`y`z"},                 // bytes kept exactly
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        EXPECT_EQ(readItem(c.file), c.item);
    }
}

TEST(CatalogueFile, SplitsRecordsAndFields)
{
    EXPECT_TRUE(records("").isEmpty());
    EXPECT_EQ(records("a}b}").size(), 3);
    EXPECT_EQ(fields("t`u`p`f`extra").size(), 5);
    EXPECT_EQ(fields("t`u").size(), 2);
}

TEST(CatalogueFile, CountryIsTheSecondPieceWithoutSpaces)
{
    const struct { QByteArray title; QString country; } cases[] = {
        {"News;  France ", "France"},
        {"News;France;extra;more", "France"},
        {"No country", ""},
        {"Trailing;", ""},
        {"Tab;\tX\t", "\tX\t"}, // only spaces are trimmed
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        EXPECT_EQ(countryOf(c.title), c.country);
    }
}

TEST(CatalogueFile, DecodesUtf8ElseWindows1252)
{
    EXPECT_EQ(decode("Espa\xc3\xb1" "a"), QString::fromUtf8("España"));
    EXPECT_EQ(decode("Espa\xf1" "a"), QString::fromUtf8("España"));
    EXPECT_EQ(decode("\x80 \x99"), QString::fromUtf8("€ ™"));
}

// Written text loads back as the same records; text that needs no quoting is
// written byte for byte as it is. A quote cannot live inside a quoted item,
// so there it becomes %22 in an address and an apostrophe elsewhere.
TEST(CatalogueFile, WrittenRecordsLoadBackAsWritten)
{
    const struct {
        const char *name;
        QByteArray text;
        QList<Row> rows; // empty: the same as admitted(text)
    } cases[] = {
        {"plain", "a;X`http://h/1``1}b`rtsp://h/2`r`", {}},
        {"8-bit bytes", "Caf\xe9;Espa\xf1" "a`http://h/\xe9\xff``1}\xc3\xa9`u``", {}},
        {"quote without comma", "Say \"hi\";X`http://h/\"q\"``1}b`u``", {}},
        {"doubled and trailing separators", "a`b`c`d}}short`x}e`f`g`h}", {}},
        {"five fields", "t`u`p`1`extra", {}},
        {"comma in address", "a`http://h/?x=1,y=2``1}b`u`r`", {}},
        {"inner line breaks", "a\nb`u``}c\r`d`\r\n`", {}},
        {"trailing line break in the last mark", "a`u``1}b`v``1\r\n", {}},
        {"quote in title with a comma elsewhere", "Say \"hi\";X`http://h/1``1}c`http://h/?a,b``",
         {{"Say 'hi';X", "http://h/1", "", "1"}, {"c", "http://h/?a,b", "", ""}}},
        {"quote in address with a comma", "t`http://h/\"q\",x`\"r\"`\"1\"",
         {{"t", "http://h/%22q%22,x", "'r'", "'1'"}}},
        {"leading quote", "\"Q\" TV`http://h/1``1",
         {{"'Q' TV", "http://h/1", "", "1"}}},
        {"quote and line break", "a\"`u\"``\n}b`c`d`e",
         {{"a'", "u%22", "", "\n"}, {"b", "c", "d", "e"}}},
        {"empty", "", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QString::fromLatin1(FileName));
        // FileName is the catalogue's file name; write stores the text as one item followed by CR
        // LF, quoted only when it must be.
        ASSERT_TRUE(write(path, c.text));
        const QByteArray file = readAll(path);
        const QList<Row> expected = c.rows.isEmpty() ? admitted(c.text) : c.rows;
        // The file goes through the same first-item read and the same admission that a load uses.
        const QList<Row> loaded = admitted(readItem(file));
        EXPECT_EQ(loaded, expected);
        // Only text that the read would neither cut nor take as quoted is expected verbatim; for
        // "plain" the file is the text plus CR LF.
        if (!c.text.contains(',') && !c.text.contains('\r') && !c.text.contains('\n') && !c.text.startsWith('"')) {
            EXPECT_EQ(file, c.text + "\r\n");
        }

        // A load, a save of what it admitted and a second load agree.
        ASSERT_TRUE(write(path, join(loaded)));
        // Saving the admitted rows must be stable: a second load sees exactly the rows of the
        // first, including quotes already rewritten to %22 or an apostrophe.
        EXPECT_EQ(admitted(readItem(readAll(path))), loaded);
    }
}

// What a server reply stands for is stored so that a load admits exactly its
// records; a reply without any is refused and the old file stays.
TEST(CatalogueFile, StoresARepliesRecords)
{
    const QByteArray old = "Old`http://h/old``1\r\n";
    // Examples: a plain reply with a trailing CR LF is stored as it came; one with a comma and a
    // trailing LF is quoted without that LF; a quoted reply without a comma is stored unquoted; an
    // unterminated quote is closed. The refused ones admit nothing that counts as a catalogue,
    // such as three-field records, an empty quoted first item whose read stops before the record
    // after its comma, or a lone record inside prose.
    const struct {
        const char *name;
        QByteArray reply;
        QByteArray file; // empty: refused
        QList<Row> rows;
    } cases[] = {
        {"plain with trailing newline", "a;X`http://h/1``1}b`u``\r\n", "a;X`http://h/1``1}b`u``\r\n",
         {{"a;X", "http://h/1", "", "1"}, {"b", "u", "", ""}}},
        {"comma and trailing newline keep the mark", "a`http://h/?a,b``1\n", "\"a`http://h/?a,b``1\"\r\n",
         {{"a", "http://h/?a,b", "", "1"}}},
        {"a quoted item holding a comma", "\"a`http://h/?a,b``1}c`d``\"\r\n",
         "\"a`http://h/?a,b``1}c`d``\"\r\n", {{"a", "http://h/?a,b", "", "1"}, {"c", "d", "", ""}}},
        {"a quoted item without comma", "\"a`u``1\"\n", "a`u``1\r\n", {{"a", "u", "", "1"}}},
        {"an unterminated quoted item", "\"a`u,v``1\r\n", "\"a`u,v``1\"\r\n", {{"a", "u,v", "", "1"}}},
        {"quotes next to a comma", "a \"b\"`http://h/\"x\",y``1\n", "\"a 'b'`http://h/%22x%22,y``1\"\r\n",
         {{"a 'b'", "http://h/%22x%22,y", "", "1"}}},
        {"8-bit bytes", "Caf\xe9`http://h/\xe9``\n", "Caf\xe9`http://h/\xe9``\r\n", {{"Caf\xe9", "http://h/\xe9", "", ""}}},
        {"empty", "", {}, {}},
        {"line breaks only", "\r\n\r\n", {}, {}},
        {"three fields", "a`b`c}d`e\n", {}, {}},
        {"NUL bytes", QByteArray(64, '\0'), {}, {}},
        {"gzip body of zeros", QByteArray::fromHex("1f8b0800000000000203edc1010d000000c2a0f74f6d0f0714000000f06e11001cc700100000"), {}, {}},
        {"empty quoted item", "\"\",a`b`c`d\r\n", {}, {}},
        {"error page", "<html><body>Not found, sorry</body></html>\n", {}, {}},
        // Noise holding a few records with three grave accents is no catalogue.
        {"random bytes", randomBytes(1 << 20), {}, {}},
        {"a record in prose", QByteArray("Dear viewer, this page moved.\n").repeated(40) + "a`b`c`d}" +
                                  QByteArray("}Nothing here").repeated(40), {}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QString::fromLatin1(FileName));
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(old);
        }
        QString error;
        const bool stored = storeReply(path, c.reply, &error);
        // A refusal must set a message and leave the old file untouched; a successful store must
        // write the expected bytes, which then load back as the expected rows.
        EXPECT_EQ(stored, !c.file.isEmpty());
        if (!stored) {
            EXPECT_FALSE(error.isEmpty());
            EXPECT_EQ(readAll(path), old);
            continue;
        }
        EXPECT_EQ(readAll(path), c.file);
        EXPECT_EQ(admitted(readItem(readAll(path))), c.rows);
    }
}

TEST(CatalogueFile, AddressIsTheUrlItsBytesSay)
{
    // Bytes that form valid UTF-8 stay as characters; every other byte, including cut, overlong,
    // surrogate and beyond-U+10FFFF sequences, is percent-encoded on its own, so valid and invalid
    // parts can mix in one address.
    const struct { QByteArray bytes; QString url; } cases[] = {
        {"http://h/a?b=c%20d", "http://h/a?b=c%20d"},                       // untouched
        {"http://h/caf\xc3\xa9", QString::fromUtf8("http://h/café")},       // valid UTF-8 kept
        {"http://h/caf\xe9", "http://h/caf%E9"},                            // Latin-1 byte
        {"http://h/\xc3\xa9\xe9\xc3\xa9", QString::fromUtf8("http://h/é%E9é")},
        {"http://h/\xc3", "http://h/%C3"},                                  // cut sequence
        {"http://h/\xc0\xaf", "http://h/%C0%AF"},                           // overlong
        {"http://h/\xed\xa0\x80", "http://h/%ED%A0%80"},                    // surrogate
        {"http://h/\xf4\x90\x80\x80", "http://h/%F4%90%80%80"},             // past U+10FFFF
        {"http://h/\xf0\x9f\x93\xba", QString::fromUtf8("http://h/📺")},
        {"", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.bytes.toHex().toStdString());
        EXPECT_EQ(address(c.bytes), c.url);
    }
}

namespace {

// A small file system of its own, full but for a few kilobytes; null when
// this process may not mount one.
class FullDisk
{
public:
    // mount needs privilege; without it the constructor returns early and ready stays false, so
    // the test skips.
    FullDisk()
    {
        if (mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs", 0, "size=256k") != 0)
            return;
        m_mounted = true;
        QFile filler(m_dir.filePath(QStringLiteral("filler")));
        if (!filler.open(QIODevice::WriteOnly))
            return;
        const QByteArray chunk(4096, 'x');
        // Writes 4 KiB chunks until a write comes up short or the flush fails, which on the 256
        // KiB tmpfs means the file system is full.
        while (filler.write(chunk) == chunk.size() && filler.flush()) {}
        filler.close();
        // Leave room for the old catalogue and a little more.
        filler.resize(filler.size() - 16 * 1024);
        m_ready = true;
    }
    ~FullDisk()
    {
        // MNT_DETACH detaches the file system even while it is still busy, so a file left open by
        // a failed check does not keep it mounted.
        if (m_mounted)
            umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
    }
    bool ready() const { return m_ready; }
    QString file(const QString &name) const { return m_dir.filePath(name); }
    // Hidden files are listed too, so a leftover temporary file beside the catalogue would show
    // up.
    QStringList entries() const { return QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden); }

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
    bool m_ready = false;
};

// Repeats one record until the text reaches at least the given size, then ends with a last record
// that has no trailing }; 100 KiB of it cannot fit in the 16 KiB left on the FullDisk.
QByteArray bigCatalogue(int bytes)
{
    QByteArray text;
    while (text.size() < bytes)
        text += "Channel;Country`http://127.0.0.1/stream.m3u8``}";
    text += "last`u``";
    return text;
}

} // namespace

TEST(CatalogueFile, FullDiskLeavesTheOldCatalogue)
{
    const QByteArray old = "Old`http://h/old``1\r\n";
    const QByteArray big = bigCatalogue(100 * 1024);
    // Runs both write and storeReply, each on a freshly filled disk.
    for (const bool asReply : {false, true}) {
        SCOPED_TRACE(asReply ? "storeReply" : "write");
        FullDisk disk;
        if (!disk.ready())
            GTEST_SKIP() << "cannot mount a small file system here";
        const QString path = disk.file(QString::fromLatin1(FileName));
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            ASSERT_EQ(f.write(old), old.size());
        }
        QString error;
        EXPECT_FALSE(asReply ? storeReply(path, big + "\n", &error) : write(path, big, &error));
        // The error must be the system's text for ENOSPC, the code a full file system gives.
        EXPECT_EQ(error, qt_error_string(ENOSPC));
        EXPECT_EQ(readAll(path), old);
        // FileName is uninit.dll here; only the filler and the catalogue may remain, so no partly
        // written file may be left beside them.
        EXPECT_EQ(disk.entries(), (QStringList{"filler", "uninit.dll"}));
        // What fits is still written.
        EXPECT_TRUE(write(path, "a`b`c`d"));
        // The seven bytes plus CR LF fit in the room left, so the failed write does not stop later
        // small ones.
        EXPECT_EQ(readAll(path), QByteArray("a`b`c`d\r\n"));
    }
}

// The same through a file size limit, which needs no privilege: the kernel
// refuses the write past the limit.
TEST(CatalogueFile, RefusedWriteLeavesTheOldCatalogue)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QString::fromLatin1(FileName));
    const QByteArray old = "Old`http://h/old``1\r\n";
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(old);
    }
    const QByteArray big = bigCatalogue(200 * 1024);
    // The limit is set in a child so that it never applies to the test process; the child reports
    // its result only through its exit code.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Ignoring SIGXFSZ turns a write past the limit into an error return instead of killing
        // the child.
        signal(SIGXFSZ, SIG_IGN);
        // Soft and hard limits of 64 KiB, well below the 200 KiB catalogue.
        const rlimit limit{64 * 1024, 64 * 1024};
        setrlimit(RLIMIT_FSIZE, &limit);
        QString error;
        const bool ok = write(path, big, &error);
        // _exit skips atexit handlers and stdio flushing in the forked copy; exit code 0 means the
        // write failed and said why.
        _exit(!ok && !error.isEmpty() ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the write did not report the failure";
    EXPECT_EQ(readAll(path), old);
    // As on the full disk, nothing but the catalogue may be left in the folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"uninit.dll"});
}
