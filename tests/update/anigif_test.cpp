#include "anigif.h"
#include "gifanimator.h"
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

using namespace testsupport;

namespace {

const QRgb Red = qRgb(255, 0, 0), Green = qRgb(0, 255, 0), Blue = qRgb(0, 0, 255);

// Full red screen, then a green and a blue block at their own offsets.
QByteArray threeFrames(int d1 = 10, int d2 = 20, int d3 = 30)
{
    return gifbytes::make(20, 10, {{0, 0, 20, 10, 1, d1}, {5, 2, 4, 4, 2, d2}, {12, 6, 3, 3, 3, d3}});
}

// A window with element 0 of the image control array at (30, 40).
struct Host {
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

TEST(AniGifSplit, EveryPrefixIsSafe)
{
    // Under the sanitizers this also proves no read past a frame.
    const QByteArray good = threeFrames();
    for (qsizetype n = 0; n <= good.size(); ++n) {
        const anigif::Split s = anigif::split(good.left(n));
        for (const anigif::Frame &f : s.frames)
            EXPECT_LE(f.gif.size(), n);
    }
}

TEST(GifAnimator, ThreeFramesPileUpWithTheirDelays)
{
    WorkDir dir;
    dir.write("anim.gif", threeFrames());
    Host h;
    h.window.show();
    ASSERT_TRUE(h.animator.LoadAniGif("anim.gif", h.images));
    ASSERT_EQ(h.images.size(), 3);
    EXPECT_EQ(h.animator.totalFrames, 2);
    EXPECT_EQ(h.animator.frameCount, 0);
    EXPECT_TRUE(h.animator.AnimationTimer.isActive());
    EXPECT_EQ(h.animator.AnimationTimer.interval(), 100);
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
    steps.append({h.shown(), h.animator.AnimationTimer.interval(), 0});
    waitUntil([&] {
        const QString now = h.shown();
        if (now != steps.last().shown)
            steps.append({now, h.animator.AnimationTimer.interval(), clock.elapsed()});
        return steps.size() >= 7;
    }, 5000);
    ASSERT_GE(steps.size(), 7);
    const char *order[] = {"0", "01", "012", "0", "01", "012", "0"};
    const int intervals[] = {100, 200, 300, 100, 200, 300, 100};
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(steps[i].shown, order[i]);
        EXPECT_EQ(steps[i].interval, intervals[i]);
        // A frame is never cut short of its delay (a few ms of timer slack).
        if (i > 0) {
            EXPECT_GE(steps[i].at - steps[i - 1].at, intervals[i - 1] - 5);
        }
    }
}

TEST(GifAnimator, FramesArePlacedAtTheirOffsets)
{
    WorkDir dir;
    dir.write("anim.gif", threeFrames());
    Host h;
    ASSERT_TRUE(h.animator.LoadAniGif("anim.gif", h.images));
    ASSERT_EQ(h.images.size(), 3);
    const QPoint origin(30, 40);
    EXPECT_EQ(h.images[0]->pos(), origin);
    EXPECT_EQ(h.images[0]->pixmap().size(), QSize(20, 10));
    const QRect rects[] = {{0, 0, 20, 10}, {5, 2, 4, 4}, {12, 6, 3, 3}};
    const QRgb colours[] = {Red, Green, Blue};
    for (int i = 1; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(h.images[i]->geometry(), rects[i].translated(origin));
        EXPECT_EQ(h.images[i]->property("Tag").toString(), QString::number(i * 100 + 100));
        const QImage img = h.images[i]->pixmap().toImage();
        EXPECT_EQ(img.pixel(0, 0), colours[i]);
        EXPECT_EQ(img.pixel(img.width() - 1, img.height() - 1), colours[i]);
    }
    EXPECT_EQ(h.images[0]->property("Tag").toString(), "100");
    EXPECT_EQ(h.images[0]->pixmap().toImage().pixel(0, 0), Red);
}

TEST(GifAnimator, SingleFrameNeverChanges)
{
    WorkDir dir;
    dir.write("one.gif", gifbytes::make(8, 8, {{0, 0, 8, 8, 3, 2}}));
    Host h;
    ASSERT_TRUE(h.animator.LoadAniGif("one.gif", h.images));
    EXPECT_EQ(h.images.size(), 1);
    EXPECT_EQ(h.animator.totalFrames, 0);
    pump(120);
    EXPECT_EQ(h.animator.frameCount, 0);
    EXPECT_EQ(h.shown(), "0");
    EXPECT_EQ(h.animator.AnimationTimer.interval(), 20);
}

TEST(GifAnimator, ZeroDelayStopsOnThatFrame)
{
    WorkDir dir;
    dir.write("stop.gif", threeFrames(5, 0, 5));
    Host h;
    ASSERT_TRUE(h.animator.LoadAniGif("stop.gif", h.images));
    ASSERT_TRUE(waitUntil([&] { return h.shown() == "01"; }, 2000));
    EXPECT_FALSE(h.animator.AnimationTimer.isActive());
    pump(150);
    EXPECT_EQ(h.shown(), "01");
    EXPECT_EQ(h.animator.frameCount, 1);

    // A zero delay on frame 1 means no animation at all.
    dir.write("still.gif", threeFrames(0, 5, 5));
    ASSERT_TRUE(h.animator.LoadAniGif("still.gif", h.images));
    EXPECT_FALSE(h.animator.AnimationTimer.isActive());
    pump(60);
    EXPECT_EQ(h.shown(), "0");
}

TEST(GifAnimator, LongDelayKeepsThePreviousInterval)
{
    WorkDir dir;
    // 4000 hundredths = 40000 ms, past the 16-bit range.
    dir.write("long.gif", threeFrames(4000, 10, 10));
    Host h;
    ASSERT_TRUE(h.animator.LoadAniGif("long.gif", h.images));
    EXPECT_EQ(h.images[0]->property("Tag").toString(), "40000");
    EXPECT_EQ(h.animator.AnimationTimer.interval(), 1000);
    EXPECT_TRUE(h.animator.AnimationTimer.isActive());
}

TEST(GifAnimator, BadFilesShowTheMessageAndStayStill)
{
    const QByteArray good = threeFrames();
    const qsizetype secondMarker = good.indexOf(QByteArray("\x00\x21\xF9", 3), good.indexOf(QByteArray("\x00\x21\xF9", 3)) + 1);
    struct Case {
        const char *name;
        QString file;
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
        EXPECT_FALSE(h.animator.LoadAniGif(c.file, h.images));
        ASSERT_EQ(catcher.messages.size(), 1);
        EXPECT_EQ(catcher.messages[0].text, "File not found.");
        EXPECT_EQ(catcher.messages[0].title, "File Error");
        EXPECT_EQ(catcher.messages[0].icon, MessageBox::Icon::Exclamation);
        EXPECT_FALSE(h.animator.AnimationTimer.isActive());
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
    ASSERT_TRUE(h.animator.LoadAniGif("a.gif", h.images));
    ASSERT_EQ(h.images.size(), 3);
    QPointer<QLabel> old = h.images[2];
    ASSERT_TRUE(h.animator.LoadAniGif("b.gif", h.images));
    EXPECT_EQ(h.images.size(), 2);
    EXPECT_TRUE(old.isNull());
    EXPECT_EQ(h.animator.totalFrames, 1);
    EXPECT_EQ(dir.read("tmp.gif"), "the user's own file");
}
