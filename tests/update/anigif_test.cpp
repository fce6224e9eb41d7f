/*
 * Tests the animated GIF splitter and the animator that lays the frames out as stacked labels. The
 * splitter tests feed real pictures from gifbytes and synthetic byte runs built around a
 * three-byte marker, checking frame values, where each cut falls, and the refusal of inputs past
 * the file, frame-count and total-size limits. The animator tests load a file from a work
 * directory into a Host whose label list grows to one label per frame. They then watch which
 * labels are visible, the timer interval, and the messages raised on bad or oversized files.
 */
#include "update/anigif.h"
#include "update/gifanimator.h"
#include "gifbytes.h"
#include "testsupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QImage>
#include <QLabel>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>
#include <sys/resource.h>

using namespace testsupport;

namespace {

// Colours the three frames of threeFrames paint, in order, so a decoded pixel can be matched to
// its frame.
const QRgb Red = qRgb(255, 0, 0), Green = qRgb(0, 255, 0), Blue = qRgb(0, 0, 255);

// Full red screen, then a green and a blue block at their own offsets.
QByteArray threeFrames(int d1 = 10, int d2 = 20, int d3 = 30)
{
    // Delays are given in hundredths of a second; the splitter reports them in milliseconds, so
    // the defaults become 100, 200 and 300 ms.
    return gifbytes::make(20, 10, {{0, 0, 20, 10, 1, d1}, {5, 2, 4, 4, 2, d2}, {12, 6, 3, 3, 3, d3}});
}

// The three bytes the splitter cuts at; synthetic and hostile inputs put it at each frame start.
const QByteArray Marker("\x00\x21\xF9", 3);

// h header bytes, then k frames of b filler bytes each (the last with e
// more), then a terminator and trailer. No frame is decodable; the splitter
// does not decode.
QByteArray synthetic(qsizetype h, qsizetype k, qsizetype b, qsizetype e = 0)
{
    QByteArray out(h, 'h');
    for (qsizetype i = 0; i < k; ++i)
        out += Marker + QByteArray(b + (i == k - 1 ? e : 0), 'x');
    return out + QByteArray("\x00\x3B", 2);
}

// One frame, the file exactly n bytes long.
QByteArray sized(qsizetype n)
{
    // Size is h + k*(3 + b) + e + 2; with k = 1 and b = 16, a header of n - 21 bytes makes the
    // file exactly n bytes.
    return synthetic(n - (3 + 16 + 2), 1, 16);
}

// k frames of 16 filler bytes each after an h-byte header, for the frame-count limit.
QByteArray pieces(qsizetype h, qsizetype k)
{
    return synthetic(h, k, 16);
}

// Ten frames whose GIFs (header copy + frame bytes) weigh exactly total bytes.
QByteArray totalling(qsizetype total)
{
    const qsizetype k = 10, b = 16;
    // total = k * (h + 2) + k * (b + 3) - 2 + e
    const qsizetype rest = total + 2 - k * (b + 5);
    // Solving the formula gives rest = k*h + e. For total = 1000: rest = 1000 + 2 - 210 = 792, so
    // h = 79 and e = 2, and 10*81 + 10*19 - 2 + 2 = 1000.
    return synthetic(rest / k, k, b, rest % k);
}

// A header of h bytes then 16-byte pieces that start with the marker.
QByteArray hostile(qsizetype h, qsizetype piecesBytes)
{
    // Each piece is the marker plus 13 bytes, 16 in all; the loop appends only whole pieces and
    // adds no trailer.
    QByteArray piece = Marker + QByteArray(13, '\x01');
    QByteArray out(h, '\x01');
    out.reserve(h + piecesBytes);
    for (qsizetype n = 0; n + 16 <= piecesBytes; n += 16)
        out += piece;
    return out;
}

// Peak resident size of this process; on Linux getrusage reports ru_maxrss in kibibytes. Being a
// peak, it grows only when a new high is reached.
long peakRssKiB()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// A window with element 0 of the image control array at (30, 40).
struct Host {
    // Element 0 is created by Host; load adds one label per further frame to images, and replaces
    // or removes them on reload.
    QWidget window;
    QList<QLabel *> images;
    GifAnimator animator;
    Host()
    {
        window.resize(200, 100);
        auto *first = new QLabel(&window);
        first->move(30, 40);
        images.append(first);
    }
    // Which elements can be seen, as a string such as "012".
    QString shown() const
    {
        QString s;
        for (int i = 0; i < images.size(); ++i)
            if (!images[i]->isHidden())
                s += QString::number(i);
        return s;
    }
};

} // namespace

// Each frame must carry its delay, its rectangle and a GIF that decodes alone to the full 20x10
// screen with its own colour at the centre of its block.
TEST(AniGifSplit, CutsFramesWithTheirValues)
{
    const anigif::Split s = anigif::split(threeFrames());
    ASSERT_TRUE(s.ok);
    ASSERT_EQ(s.frames.size(), 3);
    const int delays[] = {100, 200, 300};
    const QRect rects[] = {{0, 0, 20, 10}, {5, 2, 4, 4}, {12, 6, 3, 3}};
    const QRgb colours[] = {Red, Green, Blue};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const anigif::Frame &f = s.frames[i];
        EXPECT_EQ(f.delayMs, delays[i]);
        EXPECT_EQ(QRect(f.left, f.top, f.width, f.height), rects[i]);
        // Each piece decodes on its own, with the next marker's 00 21 at its end.
        const QImage img = QImage::fromData(f.gif, "GIF");
        ASSERT_FALSE(img.isNull());
        EXPECT_EQ(img.size(), QSize(20, 10));
        EXPECT_EQ(img.pixel(rects[i].center()), colours[i]);
    }
}

TEST(AniGifSplit, SingleFrame)
{
    const anigif::Split s = anigif::split(gifbytes::make(8, 8, {{0, 0, 8, 8, 3, 7}}));
    ASSERT_TRUE(s.ok);
    ASSERT_EQ(s.frames.size(), 1);
    EXPECT_EQ(s.frames[0].delayMs, 70);
}

TEST(AniGifSplit, ShippedProgressPicture)
{
    QFile f(sourceDir() + "/assets/progress_bar.gif");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const anigif::Split s = anigif::split(f.readAll());
    ASSERT_TRUE(s.ok);
    EXPECT_GE(s.frames.size(), 3);
    for (const anigif::Frame &frame : s.frames) {
        EXPECT_GT(frame.delayMs, 0);
        EXPECT_FALSE(QImage::fromData(frame.gif, "GIF").isNull());
    }
}

// Every malformed input makes ok false; frames keeps only the frames completed before the damage,
// which is two when the last frame is cut.
TEST(AniGifSplit, HostileBytesEndTheSplit)
{
    const QByteArray good = threeFrames();
    const QByteArray marker("\x00\x21\xF9", 3);
    struct Case {
        const char *name;
        QByteArray bytes;
        int frames;
    } cases[] = {
        {"empty", {}, 0},
        {"no marker", QByteArray("GIF89a not animated"), 0},
        {"marker only", marker, 0},
        {"marker at the very end", QByteArray("GIF89a") + marker, 0},
        {"two markers back to back", QByteArray("GIF89a") + marker + marker + QByteArray(40, 'x'), 0},
        {"values cut short", good.left(good.indexOf(marker) + 10), 0},
        {"last frame cut short", good.left(good.lastIndexOf(marker) + 8), 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const anigif::Split s = anigif::split(c.bytes);
        EXPECT_FALSE(s.ok);
        EXPECT_EQ(s.frames.size(), c.frames);
    }
}

TEST(AniGifSplit, EveryPrefixIsCutFromItsOwnBytes)
{
    // Each frame is the prefix's header followed by the next run of the
    // prefix's bytes: runs follow one another and never take the last byte.
    // Under the sanitizers this also proves no read past a frame.
    const QByteArray good = threeFrames();
    // The header runs up to and including the marker's first two bytes, so each frame's run starts
    // at its third byte.
    const qsizetype headerSize = good.indexOf(Marker) + 2;
    // Tries every prefix length from 0 to the full file, so every possible truncation point is
    // covered.
    for (qsizetype n = 0; n <= good.size(); ++n) {
        SCOPED_TRACE(n);
        const QByteArray prefix = good.left(n);
        const anigif::Split s = anigif::split(prefix);
        qsizetype at = headerSize;
        for (const anigif::Frame &f : s.frames) {
            ASSERT_TRUE(f.gif.startsWith(prefix.left(headerSize)));
            const QByteArray run = f.gif.mid(headerSize);
            EXPECT_TRUE(run.startsWith('\xF9'));
            // at walks through the prefix: each run must be the bytes that follow the previous
            // run, with no gap and no overlap.
            EXPECT_EQ(prefix.mid(at, run.size()), run);
            at += run.size();
        }
        if (!s.frames.isEmpty()) {
            // The last run must stop before the prefix's final byte.
            EXPECT_LT(at, n);
        }
    }
}

TEST(AniGifSplit, LimitsAtAndPastEachEdge)
{
    struct Case {
        const char *name;
        QByteArray bytes;
        // The limit the split reports hitting; None means the whole input was taken.
        anigif::Limit exceeded; // None: taken whole
        qsizetype frames;
    } cases[] = {
        {"file at the size limit", sized(anigif::MaxFileBytes), anigif::Limit::None, 1},
        {"file one byte past", sized(anigif::MaxFileBytes + 1), anigif::Limit::FileBytes, 0},
        {"frames at the limit", pieces(10, anigif::MaxFrames), anigif::Limit::None, anigif::MaxFrames},
        {"one frame past", pieces(10, anigif::MaxFrames + 1), anigif::Limit::Frames, 0},
        {"frame bytes at the limit", totalling(anigif::MaxTotalBytes), anigif::Limit::None, 10},
        {"frame bytes one past", totalling(anigif::MaxTotalBytes + 1), anigif::Limit::TotalBytes, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Keeps each crafted input within one byte of the file limit, so only the limit named in
        // the case can trip.
        ASSERT_LE(c.bytes.size(), anigif::MaxFileBytes + 1);
        const anigif::Split s = anigif::split(c.bytes);
        EXPECT_EQ(s.exceeded, c.exceeded);
        EXPECT_EQ(s.ok, c.exceeded == anigif::Limit::None);
        EXPECT_EQ(s.frames.size(), c.frames);
    }
    // The measure taken before cutting is what the frames then weigh.
    qsizetype total = 0;
    // Summing the frames of the at-limit input must give exactly MaxTotalBytes, proving the size
    // measured before cutting matches the bytes later produced.
    for (const anigif::Frame &f : anigif::split(totalling(anigif::MaxTotalBytes)).frames)
        total += f.gif.size();
    EXPECT_EQ(total, anigif::MaxTotalBytes);
}

// If every piece got its own copy of a large header, the memory used would be many times the file
// size; each case must be refused with no frames and little new memory.
TEST(AniGifSplit, HostilePicturesAreRefusedBeforeAllocating)
{
    // A big header then 16-byte pieces, each starting with the marker: cut
    // naively, every piece would carry its own copy of the header.
    struct Case {
        const char *name;
        QByteArray bytes;
        anigif::Limit exceeded;
    } cases[] = {
        {"4 MiB: 2 MiB header, 2 MiB of pieces", hostile(2 << 20, 2 << 20), anigif::Limit::FileBytes},
        {"1 MiB: many pieces", hostile(512 << 10, (512 << 10) - 16), anigif::Limit::Frames},
        {"1 MiB: few pieces, a big header", hostile((1 << 20) - 4096, 4000), anigif::Limit::TotalBytes},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const long before = peakRssKiB();
        const anigif::Split s = anigif::split(c.bytes);
        EXPECT_FALSE(s.ok);
        EXPECT_EQ(s.exceeded, c.exceeded);
        EXPECT_TRUE(s.frames.isEmpty());
        // Far below even a second copy of the header per frame.
        EXPECT_LT(peakRssKiB() - before, 64 * 1024);
    }
}

TEST(GifAnimator, ThreeFramesPileUpWithTheirDelays)
{
    WorkDir dir;
    dir.write("anim.gif", threeFrames());
    Host h;
    h.window.show();
    ASSERT_TRUE(h.animator.load("anim.gif", h.images));
    ASSERT_EQ(h.images.size(), 3);
    // totalFrames is the index of the last frame, so three frames give 2.
    EXPECT_EQ(h.animator.totalFrames, 2);
    EXPECT_EQ(h.animator.frameCount, 0);
    EXPECT_TRUE(h.animator.frameTimer.isActive());
    EXPECT_EQ(h.animator.frameTimer.interval(), 100);
    EXPECT_EQ(h.shown(), "0");
    // Later elements are stacked above element 0.
    EXPECT_EQ(h.window.children().indexOf(h.images[0]) < h.window.children().indexOf(h.images[2]), true);

    // Watch two full rounds: each state lasts its own delay.
    struct Step {
        QString shown;
        int interval;
        qint64 at;
    };
    QList<Step> steps;
    QElapsedTimer clock;
    clock.start();
    steps.append({h.shown(), h.animator.frameTimer.interval(), 0});
    // Polls visibility and records a step only when the set of shown labels changes, together with
    // the timer interval and the time of the change.
    waitUntil([&] {
        const QString now = h.shown();
        if (now != steps.last().shown)
            steps.append({now, h.animator.frameTimer.interval(), clock.elapsed()});
        return steps.size() >= 7;
    }, 5000);
    ASSERT_GE(steps.size(), 7);
    // Frames pile up: each new label shows over the last, and after the third the set falls back
    // to element 0 alone. The interval tracks the delay of the frame now shown.
    const char *order[] = {"0", "01", "012", "0", "01", "012", "0"};
    const int intervals[] = {100, 200, 300, 100, 200, 300, 100};
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(steps[i].shown, order[i]);
        EXPECT_EQ(steps[i].interval, intervals[i]);
        // A frame is never cut short of its delay (a few ms of timer slack).
        if (i > 0) {
            // Measured against the previous step's interval, since that is the delay the previous
            // state had to last.
            EXPECT_GE(steps[i].at - steps[i - 1].at, intervals[i - 1] - 5);
        }
    }
}

TEST(GifAnimator, FramesArePlacedAtTheirOffsets)
{
    WorkDir dir;
    dir.write("anim.gif", threeFrames());
    Host h;
    ASSERT_TRUE(h.animator.load("anim.gif", h.images));
    ASSERT_EQ(h.images.size(), 3);
    const QPoint origin(30, 40);
    EXPECT_EQ(h.images[0]->pos(), origin);
    EXPECT_EQ(h.images[0]->pixmap().size(), QSize(20, 10));
    const QRect rects[] = {{0, 0, 20, 10}, {5, 2, 4, 4}, {12, 6, 3, 3}};
    const QRgb colours[] = {Red, Green, Blue};
    for (int i = 1; i < 3; ++i) {
        SCOPED_TRACE(i);
        // Frames after the first sit at their own offset within the screen, shifted by element 0's
        // position; frame 1 lands at (35, 42), 4x4.
        EXPECT_EQ(h.images[i]->geometry(), rects[i].translated(origin));
        // The Tag property holds the frame's delay in milliseconds: 200 for frame 1, 300 for frame
        // 2.
        EXPECT_EQ(h.images[i]->property("Tag").toString(), QString::number(i * 100 + 100));
        const QImage img = h.images[i]->pixmap().toImage();
        EXPECT_EQ(img.pixel(0, 0), colours[i]);
        EXPECT_EQ(img.pixel(img.width() - 1, img.height() - 1), colours[i]);
    }
    EXPECT_EQ(h.images[0]->property("Tag").toString(), "100");
    // Element 0 holds the whole first screen: red across 20x10 at its own position.
    EXPECT_EQ(h.images[0]->pixmap().toImage().pixel(0, 0), Red);
}

TEST(GifAnimator, SingleFrameNeverChanges)
{
    WorkDir dir;
    dir.write("one.gif", gifbytes::make(8, 8, {{0, 0, 8, 8, 3, 2}}));
    Host h;
    ASSERT_TRUE(h.animator.load("one.gif", h.images));
    EXPECT_EQ(h.images.size(), 1);
    // A lone frame leaves totalFrames at 0; the interval is still set from its 2-hundredth delay,
    // to 20 ms, but over 120 ms frameCount never advances.
    EXPECT_EQ(h.animator.totalFrames, 0);
    pump(120);
    EXPECT_EQ(h.animator.frameCount, 0);
    EXPECT_EQ(h.shown(), "0");
    EXPECT_EQ(h.animator.frameTimer.interval(), 20);
}

TEST(GifAnimator, ZeroDelayStopsOnThatFrame)
{
    WorkDir dir;
    // Frame 1 has delay 0, so the animation halts once it is shown, with labels 0 and 1 visible
    // and the timer stopped.
    dir.write("stop.gif", threeFrames(5, 0, 5));
    Host h;
    ASSERT_TRUE(h.animator.load("stop.gif", h.images));
    ASSERT_TRUE(waitUntil([&] { return h.shown() == "01"; }, 2000));
    EXPECT_FALSE(h.animator.frameTimer.isActive());
    pump(150);
    EXPECT_EQ(h.shown(), "01");
    EXPECT_EQ(h.animator.frameCount, 1);

    // A zero delay on frame 1 means no animation at all.
    dir.write("still.gif", threeFrames(0, 5, 5));
    // The same Host reloads: a zero delay on the first frame means the timer never starts and only
    // element 0 shows.
    ASSERT_TRUE(h.animator.load("still.gif", h.images));
    EXPECT_FALSE(h.animator.frameTimer.isActive());
    pump(60);
    EXPECT_EQ(h.shown(), "0");
}

TEST(GifAnimator, LongDelayKeepsThePreviousInterval)
{
    WorkDir dir;
    // 4000 hundredths = 40000 ms, past the 16-bit range.
    dir.write("long.gif", threeFrames(4000, 10, 10));
    Host h;
    ASSERT_TRUE(h.animator.load("long.gif", h.images));
    // The Tag still holds the full 40000 ms, but the timer is expected to keep its 1000 ms
    // interval instead of taking that value.
    EXPECT_EQ(h.images[0]->property("Tag").toString(), "40000");
    EXPECT_EQ(h.animator.frameTimer.interval(), 1000);
    EXPECT_TRUE(h.animator.frameTimer.isActive());
}

TEST(GifAnimator, BadFilesShowTheMessageAndStayStill)
{
    const QByteArray good = threeFrames();
    // Offset of the second marker, found by searching again after the first; the truncated cases
    // cut a few bytes past it.
    const qsizetype secondMarker = good.indexOf(QByteArray("\x00\x21\xF9", 3), good.indexOf(QByteArray("\x00\x21\xF9", 3)) + 1);
    struct Case {
        const char *name;
        QString file;
        // A null array means nothing is written, which gives the missing-file and empty-name
        // cases.
        QByteArray bytes; // written when not null
        int elementsLeft;
    } cases[] = {
        {"empty name", "", {}, 1},
        {"missing file", "nothing.gif", {}, 1},
        {"no marker", "plain.gif", QByteArray("GIF89a\x01\x00\x01\x00", 10), 1},
        {"truncated in frame 2", "cut.gif", good.left(secondMarker + 9), 1},
        {"truncated image data", "cut2.gif", good.left(secondMarker + 20), 1},
        {"not a picture", "junk.gif", QByteArray("junk") + QByteArray("\x00\x21\xF9", 3) + QByteArray(40, '\xFF'), 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        WorkDir dir;
        if (!c.bytes.isNull())
            dir.write(c.file, c.bytes);
        MessageCatcher catcher;
        Host h;
        // Each failure must end the same way: one exclamation message, a stopped timer and only
        // element 0 left.
        EXPECT_FALSE(h.animator.load(c.file, h.images));
        ASSERT_EQ(catcher.messages.size(), 1);
        EXPECT_EQ(catcher.messages[0].text, "File not found.");
        EXPECT_EQ(catcher.messages[0].title, "File Error");
        EXPECT_EQ(catcher.messages[0].icon, MessageBox::Icon::Exclamation);
        EXPECT_FALSE(h.animator.frameTimer.isActive());
        EXPECT_EQ(h.images.size(), c.elementsLeft);
    }
}

TEST(GifAnimator, ReloadReplacesElementsAndLeavesTmpGifAlone)
{
    WorkDir dir;
    dir.write("tmp.gif", "the user's own file");
    dir.write("a.gif", threeFrames());
    dir.write("b.gif", gifbytes::make(8, 8, {{0, 0, 8, 8, 1, 3}, {1, 1, 2, 2, 2, 3}}));
    Host h;
    ASSERT_TRUE(h.animator.load("a.gif", h.images));
    ASSERT_EQ(h.images.size(), 3);
    // QPointer becomes null once the label is deleted, which shows the reload removed the surplus
    // third label rather than hiding it.
    QPointer<QLabel> old = h.images[2];
    ASSERT_TRUE(h.animator.load("b.gif", h.images));
    EXPECT_EQ(h.images.size(), 2);
    EXPECT_TRUE(old.isNull());
    EXPECT_EQ(h.animator.totalFrames, 1);
    // A file named tmp.gif in the work directory must survive a load untouched.
    EXPECT_EQ(dir.read("tmp.gif"), "the user's own file");
}

TEST(GifAnimator, PicturesPastTheLimitsShowTheMessageAndTheWindowGoesOn)
{
    const int side = 1024;
    // The pixel limit is exactly a 1024x1024 screen, so side + 1 rows go one row past it.
    ASSERT_EQ(qint64(side) * side, GifAnimator::MaxScreenPixels);
    const int full = int(GifAnimator::MaxTotalPixels / GifAnimator::MaxScreenPixels);
    // Enough full-screen frames to reach the total pixel limit exactly; oneMore adds a single 1x1
    // frame to go one pixel past.
    std::vector<gifbytes::Frame> fullFrames(full, gifbytes::Frame{0, 0, side, side, 2, 5});
    std::vector<gifbytes::Frame> oneMore = fullFrames;
    oneMore.push_back({0, 0, 1, 1, 3, 5});
    struct Case {
        const char *name;
        QByteArray bytes;
        bool taken;
    } cases[] = {
        {"4 MiB hostile picture", hostile(2 << 20, 2 << 20), false},
        {"too many frames", hostile(512 << 10, (512 << 10) - 16), false},
        {"too many header copies", hostile((1 << 20) - 4096, 4000), false},
        {"screen at the pixel limit", gifbytes::make(side, side, {{0, 0, 1, 1, 1, 5}, {3, 3, 1, 1, 2, 5}}), true},
        {"screen one row past", gifbytes::make(side, side + 1, {{0, 0, 1, 1, 1, 5}, {3, 3, 1, 1, 2, 5}}), false},
        {"no logical screen", gifbytes::make(0, 0, {{0, 0, 4, 4, 1, 5}, {1, 1, 1, 1, 2, 5}}), false},
        {"frames at the total pixel limit", gifbytes::make(side, side, fullFrames), true},
        {"one pixel past", gifbytes::make(side, side, oneMore), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        WorkDir dir;
        // Each case is written under the file name the updater window uses, since the window must
        // keep working after a refused picture.
        dir.write("progress_bar.gif", c.bytes);
        MessageCatcher catcher;
        Host h;
        h.window.show();
        EXPECT_EQ(h.animator.load("progress_bar.gif", h.images), c.taken);
        EXPECT_EQ(h.animator.frameTimer.isActive(), c.taken);
        if (c.taken) {
            EXPECT_TRUE(catcher.messages.isEmpty());
            continue;
        }
        ASSERT_EQ(catcher.messages.size(), 1);
        EXPECT_EQ(catcher.messages[0].text, "File not found.");
        EXPECT_EQ(catcher.messages[0].title, "File Error");
        EXPECT_EQ(h.images.size(), 1);
        // The window goes on: a good picture loads and plays afterwards.
        dir.write("good.gif", threeFrames(1, 1, 1));
        ASSERT_TRUE(h.animator.load("good.gif", h.images));
        EXPECT_EQ(h.images.size(), 3);
        EXPECT_TRUE(waitUntil([&] { return h.shown() == "012"; }, 2000));
    }
}
