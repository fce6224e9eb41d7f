#include "system/windowstyle.h"

#include <QMargins>
#include <QVariant>
#include <QWidget>
#include <QWindow>

namespace windowStyle {

namespace {

const char *const CaptionProperty = "_vistrel_captionFrame";
const char *const SizingProperty = "_vistrel_sizingFrame";
const char *const MarginsProperty = "_vistrel_frameMargins";
const char *const FixedProperty = "_vistrel_fixedSize";
const char *const MinSizeProperty = "_vistrel_minSize";
const char *const MaxSizeProperty = "_vistrel_maxSize";

void saveMargins(QWidget *w, const QMargins &m)
{
    w->setProperty(MarginsProperty, QVariantList{m.left(), m.top(), m.right(), m.bottom()});
}

bool savedMargins(const QWidget *w, QMargins &m)
{
    const QVariantList l = w->property(MarginsProperty).toList();
    if (l.size() != 4)
        return false;
    m = QMargins(l[0].toInt(), l[1].toInt(), l[2].toInt(), l[3].toInt());
    return true;
}

void setFixedSize(QWidget *w, bool fixed)
{
    if (w->property(FixedProperty).toBool() == fixed)
        return;
    if (fixed) {
        w->setProperty(MinSizeProperty, w->minimumSize());
        w->setProperty(MaxSizeProperty, w->maximumSize());
        w->setFixedSize(w->size());
    } else {
        w->setMinimumSize(w->property(MinSizeProperty).toSize());
        w->setMaximumSize(w->property(MaxSizeProperty).toSize());
    }
    w->setProperty(FixedProperty, fixed);
}

} // namespace

void applyFlags(QWidget *w, Qt::WindowFlags flags)
{
    if (!w || !w->isWindow())
        return;
    const Qt::WindowFlags old = w->windowFlags();
    if (old == flags)
        return;
    const bool frameChange = (old ^ flags).testFlag(Qt::FramelessWindowHint);
    const QRect frame = w->frameGeometry();
    const QRect client = w->geometry();

    w->overrideWindowFlags(flags);
    if (QWindow *handle = w->windowHandle())
        handle->setFlags(flags);

    if (!frameChange || !w->isVisible() || w->isMaximized() || w->isFullScreen())
        return;
    // Left alone, the window manager shifts the client by the frame size.
    // Keep the outer rectangle instead: losing the frame hands its area
    // to the client, regaining it takes that area back.
    QRect target = client;
    QMargins m;
    if (flags.testFlag(Qt::FramelessWindowHint)) {
        saveMargins(w, QMargins(client.left() - frame.left(), client.top() - frame.top(),
                                frame.right() - client.right(), frame.bottom() - client.bottom()));
        target = frame;
    } else if (savedMargins(w, m)) {
        target = client.marginsRemoved(m);
    }
    if (target != client && target.isValid())
        w->setGeometry(target);
}

bool hasFrameBit(const QWidget *w, FrameBit bit)
{
    const QVariant v = w->property(bit == CaptionFrame ? CaptionProperty : SizingProperty);
    if (v.isValid())
        return v.toBool();
    return !w->windowFlags().testFlag(Qt::FramelessWindowHint);
}

void setFrameBit(QWidget *w, FrameBit bit, bool on)
{
    if (!w || !w->isWindow())
        return;
    bool caption = hasFrameBit(w, CaptionFrame);
    bool sizing = hasFrameBit(w, SizingFrame);
    (bit == CaptionFrame ? caption : sizing) = on;
    w->setProperty(CaptionProperty, caption);
    w->setProperty(SizingProperty, sizing);

    // Release a fixed size before the frame change resizes the window,
    // and fix it only at the size that change leaves.
    const bool fixed = caption && !sizing;
    if (!fixed)
        setFixedSize(w, false);
    Qt::WindowFlags f = w->windowFlags();
    f.setFlag(Qt::FramelessWindowHint, !caption && !sizing);
    applyFlags(w, f);
    if (fixed)
        setFixedSize(w, true);
}

} // namespace windowStyle
