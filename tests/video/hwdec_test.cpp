// Hardware decoding is on by default (auto-safe) and the settings file can
// still turn it off; on a machine without a GPU the channel plays anyway.
#include "localstreams.h"
#include "platform/mpvplayer.h"
#include "video/videosurface.h"
#include "testsupport.h"

#include <QDir>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using testsupport::waitUntil;

namespace {

struct Surface
{
    Surface()
    {
        window.resize(320, 180);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        surface = new VideoSurface(&window);
        layout->addWidget(surface);
        window.show();
    }
    QWidget window;
    VideoSurface *surface = nullptr;
};

// The default as the player gets it: auto-safe where a GPU render node
// exists; without one there is nothing to probe (and the probe only prints
// the decoder libraries' complaints), so decoding is in software.
const char *defaultHwdec()
{
    const bool gpu = !QDir(QStringLiteral("/dev/dri")).entryList({QStringLiteral("renderD*")}, QDir::System).isEmpty();
    return gpu ? "auto-safe" : "no";
}

TEST(Hwdec, DefaultIsAutoSafeAndTheSettingsFileCanTurnItOff)
{
    testsupport::WorkDir dir;
    dir.write(QStringLiteral("off.swf"), "hwdec=no\n");
    dir.write(QStringLiteral("bad.swf"), "hwdec=everything\n");
    struct Case
    {
        const char *name;
        QString movie;
        const char *expected;
    };
    const Case cases[] = {
        {"no settings file", dir.file(QStringLiteral("missing.swf")), defaultHwdec()},
        {"shipped settings file", QStringLiteral(VISTREL_SOURCE_DIR) + QStringLiteral("/assets/v.swf"), defaultHwdec()},
        {"turned off", dir.file(QStringLiteral("off.swf")), "no"},
        {"invalid value keeps the default", dir.file(QStringLiteral("bad.swf")), defaultHwdec()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Surface s;
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&s.window));
        s.surface->loadSettings(c.movie);
        s.surface->play(LocalStreams::deadUrl());
        ASSERT_NE(s.surface->player(), nullptr);
        EXPECT_EQ(s.surface->player()->propertyString(QStringLiteral("hwdec")), QString::fromLatin1(c.expected));
    }
}

TEST(Hwdec, AutoSafeWithoutAGpuDecodesInSoftwareAndPlays)
{
    LocalStreams streams(testsupport::sourceDir() + QStringLiteral("/scripts/make_test_streams.sh"), 10);
    ASSERT_TRUE(streams.isReady()) << qPrintable(streams.error());
    Surface s;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&s.window));
    s.surface->loadSettings(QStringLiteral(VISTREL_SOURCE_DIR) + QStringLiteral("/assets/v.swf"));
    s.surface->play(streams.url(QStringLiteral("a.mp4")));
    ASSERT_TRUE(waitUntil([&] { return s.surface->isShowingVideo(); }, 10000)) << qPrintable(s.surface->statusText());
    EXPECT_EQ(s.surface->player()->propertyString(QStringLiteral("hwdec")), QString::fromLatin1(defaultHwdec()));
    RecordProperty("hwdec-current",
                   s.surface->player()->propertyString(QStringLiteral("hwdec-current")).toStdString());
}

} // namespace
