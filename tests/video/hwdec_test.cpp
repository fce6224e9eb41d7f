// Hardware decoding is on by default (auto-safe) and the settings file can
// still turn it off; on a machine without a GPU the channel plays anyway.
#include "localstreams.h"
#include "mpvplayer.h"
#include "shockwaveflash.h"
#include "testsupport.h"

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
        surface = new ShockwaveFlash(&window);
        layout->addWidget(surface);
        window.show();
    }
    QWidget window;
    ShockwaveFlash *surface = nullptr;
};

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
        {"no settings file", dir.file(QStringLiteral("missing.swf")), "auto-safe"},
        {"shipped settings file", QStringLiteral(VISTREL_SOURCE_DIR) + QStringLiteral("/assets/v.swf"), "auto-safe"},
        {"turned off", dir.file(QStringLiteral("off.swf")), "no"},
        {"invalid value keeps the default", dir.file(QStringLiteral("bad.swf")), "auto-safe"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Surface s;
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&s.window));
        s.surface->LoadMovie(0, c.movie);
        s.surface->SetVariable(QStringLiteral("l"), LocalStreams::deadUrl());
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
    s.surface->LoadMovie(0, QStringLiteral(VISTREL_SOURCE_DIR) + QStringLiteral("/assets/v.swf"));
    s.surface->SetVariable(QStringLiteral("l"), streams.url(QStringLiteral("a.mp4")));
    ASSERT_TRUE(waitUntil([&] { return s.surface->isShowingVideo(); }, 10000)) << qPrintable(s.surface->statusText());
    EXPECT_EQ(s.surface->player()->propertyString(QStringLiteral("hwdec")), QStringLiteral("auto-safe"));
    RecordProperty("hwdec-current",
                   s.surface->player()->propertyString(QStringLiteral("hwdec-current")).toStdString());
}

} // namespace
