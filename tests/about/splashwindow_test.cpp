// The splash shows the version label it was handed, as that label reads
// when the splash loads.
#include "about/splashwindow.h"

#include <QLabel>
#include <gtest/gtest.h>

namespace {

TEST(SplashWindow, ShowsTheVersionLabelsTextAtItsFirstShow)
{
    QLabel ver(QStringLiteral("1.0"));
    SplashWindow about(&ver);
    EXPECT_EQ(about.versionText(), QStringLiteral("#.#"));
    ver.setText(QStringLiteral("2.5"));
    about.show();
    EXPECT_EQ(about.versionText(), QStringLiteral("2.5"));
    // Loaded once: later changes and shows leave it.
    about.hide();
    ver.setText(QStringLiteral("3.0"));
    about.show();
    EXPECT_EQ(about.versionText(), QStringLiteral("2.5"));
}

TEST(SplashWindow, WithoutALabelOrOnceItIsGoneTheDesignTextStays)
{
    SplashWindow none(nullptr);
    none.show();
    EXPECT_EQ(none.versionText(), QStringLiteral("#.#"));

    auto *ver = new QLabel(QStringLiteral("1.0"));
    SplashWindow orphan(ver);
    delete ver;
    orphan.show();
    EXPECT_EQ(orphan.versionText(), QStringLiteral("#.#"));
}

} // namespace
