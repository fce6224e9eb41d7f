#include "update/gifanimator.h"

#include "update/anigif.h"
#include "platform/messagebox.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>
#include <QPointer>

namespace {

qint64 area(const QSize &size)
{
    return qint64(size.width()) * size.height();
}

// Pixels the elements would keep, or -1 when the screen is unusable.
qint64 keptPixels(const anigif::Split &split)
{
    const QRect screen(0, 0, split.screenWidth, split.screenHeight);
    if (screen.isEmpty() || area(screen.size()) > GifAnimator::MaxScreenPixels)
        return -1;
    qint64 total = area(screen.size());
    for (qsizetype i = 1; i < split.frames.size(); ++i) {
        const anigif::Frame &f = split.frames[i];
        total += area(QRect(f.left, f.top, f.width, f.height).intersected(screen).size());
    }
    return total;
}

// Decodes one frame, refusing a picture larger than the screen limit before
// any pixel is allocated.
QImage decode(const QByteArray &gif)
{
    QBuffer buffer;
    buffer.setData(gif);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "gif");
    const QSize size = reader.size();
    if (!size.isValid() || area(size) > GifAnimator::MaxScreenPixels)
        return {};
    return reader.read();
}

} // namespace

GifAnimator::GifAnimator(QObject *parent)
    : QObject(parent)
{
    frameTimer.setInterval(1000);
    // Frame delays are tens of milliseconds; a coarse timer would blur them.
    frameTimer.setTimerType(Qt::PreciseTimer);
    connect(&frameTimer, &QTimer::timeout, this, &GifAnimator::frameTimer_timeout);
}

void GifAnimator::fileError()
{
    MessageBox::show(QStringLiteral("File not found."), QStringLiteral("File Error"),
                     MessageBox::Icon::Exclamation);
}

bool GifAnimator::load(const QString &file, QList<QLabel *> &images)
{
    if (file.isEmpty() || !QFileInfo(file).isFile() || images.isEmpty()) {
        fileError();
        return false;
    }
    frameTimer.stop();
    m_images = &images;
    frameCount = 0;
    totalFrames = 0;
    while (images.size() > 1)
        delete images.takeLast();

    // Not read at all when too large; reading one byte past the limit lets
    // the splitter refuse a file that grew meanwhile.
    QFile f(file);
    if (f.size() > anigif::MaxFileBytes || !f.open(QIODevice::ReadOnly)) {
        fileError();
        return false;
    }
    const anigif::Split split = anigif::split(f.read(anigif::MaxFileBytes + 1));
    f.close();
    const qint64 pixels = keptPixels(split);
    if (!split.frames.isEmpty() && (pixels < 0 || pixels > MaxTotalPixels)) {
        fileError();
        return false;
    }

    QPointer<GifAnimator> self(this);
    QLabel *first = images.first();
    bool ok = split.ok;
    for (int i = 0; i < split.frames.size(); ++i) {
        const anigif::Frame &frame = split.frames[i];
        // Decoded from memory rather than through "tmp.gif", so a user's own
        // file of that name is never overwritten or deleted.
        const QImage screen = decode(frame.gif);
        // The decoder lays the frame on the whole logical screen; the element
        // shows the frame's own rectangle, placed at its offset.
        const QRect rect = QRect(frame.left, frame.top, frame.width, frame.height).intersected(screen.rect());
        // Another size than the header's would escape the pixel budget above.
        if (screen.isNull() || screen.size() != QSize(split.screenWidth, split.screenHeight) || rect.isEmpty()) {
            ok = false;
            break;
        }
        QLabel *element = first;
        if (i > 0) {
            element = new QLabel(first->parentWidget());
            element->hide();
            element->raise();
            element->move(first->pos() + QPoint(frame.left, frame.top));
            images.append(element);
        }
        element->setProperty("Tag", QString::number(frame.delayMs));
        const QPixmap pixmap = QPixmap::fromImage(i > 0 ? screen.copy(rect) : screen);
        element->setPixmap(pixmap);
        element->resize(pixmap.size());

        // Each decoded frame is shown while the next is decoded, as the animator's loader requires.
        QCoreApplication::processEvents();
        if (!self)
            return false;
    }
    if (!ok) {
        fileError();
        return false;
    }

    frameCount = 0;
    totalFrames = int(images.size()) - 1;
    useDelayOf(first);
    if (frameTimer.interval() > 0)
        frameTimer.start();
    return true;
}

void GifAnimator::useDelayOf(const QLabel *element)
{
    bool ok = false;
    const int ms = element->property("Tag").toString().toInt(&ok);
    // A delay past the 16-bit range keeps the interval it had.
    if (!ok || ms < 0 || ms > 32767)
        return;
    frameTimer.setInterval(ms);
    // A zero delay ends the animation here; a zero-interval QTimer would
    // instead fire continuously.
    if (ms == 0)
        frameTimer.stop();
}

void GifAnimator::frameTimer_timeout()
{
    if (!m_images || m_images->isEmpty())
        return;
    QList<QLabel *> &images = *m_images;
    if (frameCount < totalFrames && frameCount + 1 < images.size()) {
        ++frameCount;
        images[frameCount]->show();
        useDelayOf(images[frameCount]);
    } else {
        frameCount = 0;
        for (int i = 1; i < images.size(); ++i)
            images[i]->hide();
        useDelayOf(images[0]);
    }
}
