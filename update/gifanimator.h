#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

class QLabel;

// Plays an animated GIF with one image control per frame: the frames pile
// up over element 0 in file order and all but element 0 vanish after the
// last one. Each element's "Tag" property holds its delay in ms as text.
//
// The file's bytes are bounded by the splitter (anigif.h); the decoded
// pictures are bounded here, before any frame is decoded, since a few bytes
// of compressed data can stand for millions of pixels:
class GifAnimator : public QObject
{
    Q_OBJECT
public:
    // Largest logical screen, in pixels; each frame is decoded at this size.
    static constexpr qint64 MaxScreenPixels = 1024 * 1024;
    // Most pixels kept over all elements (element 0 whole, the rest their rectangles).
    static constexpr qint64 MaxTotalPixels = 8 * 1024 * 1024;

    explicit GifAnimator(QObject *parent = nullptr);

    // Prepares and starts the animation of file in images, whose
    // element 0 must exist; elements 1.. are created here. False when the
    // file could not be used (the message has been shown).
    bool load(const QString &file, QList<QLabel *> &images);

    QTimer frameTimer;
    int frameCount = 0;  // last element made visible
    int totalFrames = 0; // last element's index

private slots:
    void frameTimer_timeout();

private:
    void useDelayOf(const QLabel *element);
    static void fileError();

    QList<QLabel *> *m_images = nullptr;
};
