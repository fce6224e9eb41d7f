// Microseconds per full Redraw (face, caption, edges into the off-screen
// buffer) of the program's 209 x 41 channel button and of a 48 x 48 picture
// button, against a reference measured in the same run: a bare QImage fill
// plus one drawText of the same caption, the least any self-painted button
// does. The last line is redraw_us=<channel button median>.
#include "controls/gxbuttons/gxbuttons.h"

#include <QApplication>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

// Calls Redraw directly, so each timed iteration measures that one call on an already configured
// button and nothing around it.
struct gxButtonsTestAccess
{
    static void redraw(gxButtons_H &b) { b.Redraw(); }
};

namespace {

// The channel button and the reference draw this same caption, so their timings compare like with
// like.
const QString kCaption = QStringLiteral("Channel Eleven;Country");

// All setters run between DelayDrawing(true) and DelayDrawing(false), so the 209 x 41 button is
// fully set up before any timed Redraw.
std::unique_ptr<gxButtons_H> channelButton()
{
    auto b = std::make_unique<gxButtons_H>();
    b->DelayDrawing(true);
    b->setFont(QFont(QStringLiteral("Arial"), 9.75));
    b->setButtonStyle(2);
    b->setCaptionStyle(2);
    b->setCustomClick(1);
    b->setCaptionAlign(0);
    b->setCaption(kCaption);
    b->resize(209, 41);
    b->DelayDrawing(false);
    return b;
}

std::unique_ptr<gxButtons_H> pictureButton()
{
    // A 32 x 32 picture: one fill colour, then a 20 x 20 square (pixels 6 to 25 on each axis) in a
    // second colour.
    QImage img(32, 32, QImage::Format_RGB32);
    img.fill(QColor(255, 0, 255));
    for (int y = 6; y < 26; ++y)
        for (int x = 6; x < 26; ++x)
            img.setPixel(x, y, qRgb(0, 70, 200));
    auto b = std::make_unique<gxButtons_H>();
    b->DelayDrawing(true);
    b->setButtonStyle(2);
    b->setCaption(QString());
    b->setPicture(GxPicture(img, GxPicture::Type::Bitmap));
    b->setPictureSize(4);
    b->resize(48, 48);
    b->DelayDrawing(false);
    return b;
}

void BM_ChannelButton(benchmark::State &state)
{
    auto b = channelButton();
    for (auto _ : state)
        gxButtonsTestAccess::redraw(*b);
}

void BM_PictureButton(benchmark::State &state)
{
    auto b = pictureButton();
    for (auto _ : state)
        gxButtonsTestAccess::redraw(*b);
}

void BM_Reference(benchmark::State &state)
{
    QImage img(209, 41, QImage::Format_RGB32);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(13);
    for (auto _ : state) {
        img.fill(Qt::white);
        // The painter is opened and closed on every iteration, so its setup cost counts in the
        // reference just as a full redraw would pay it.
        QPainter p(&img);
        p.setFont(font);
        p.drawText(QRect(4, 13, 200, 16), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, kCaption);
    }
}

// Keeps the median of each benchmark while printing as usual.
class MedianReporter : public benchmark::ConsoleReporter
{
public:
    // Keyed by benchmark function name; main reads it with operator[], so a benchmark filtered out
    // on the command line reads as 0.
    std::map<std::string, double> median;
    void ReportRuns(const std::vector<Run> &runs) override
    {
        // Only the "median" aggregate is kept, one per benchmark given nine repetitions, already
        // in that benchmark's unit (microseconds).
        for (const Run &r : runs)
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")
                median[r.run_name.function_name] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

// Nine repetitions make the median aggregate exist; only aggregates are printed, not each
// repetition.
BENCHMARK(BM_Reference)->Unit(benchmark::kMicrosecond)->Repetitions(9)->DisplayAggregatesOnly(true);
BENCHMARK(BM_ChannelButton)->Unit(benchmark::kMicrosecond)->Repetitions(9)->DisplayAggregatesOnly(true);
BENCHMARK(BM_PictureButton)->Unit(benchmark::kMicrosecond)->Repetitions(9)->DisplayAggregatesOnly(true);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Created before any benchmark runs, since they build fonts, images, painters and buttons.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const double ref = reporter.median["BM_Reference"];
    const double channel = reporter.median["BM_ChannelButton"];
    const double picture = reporter.median["BM_PictureButton"];
    std::printf("reference_us=%.2f\n", ref);
    // With a reference of 0 the ratios print 0.00 instead of dividing by zero.
    std::printf("picture_us=%.2f ratio_to_reference=%.2f\n", picture, ref > 0 ? picture / ref : 0.0);
    std::printf("channel_ratio_to_reference=%.2f\n", ref > 0 ? channel / ref : 0.0);
    std::printf("redraw_us=%.2f\n", channel);
    return 0;
}
