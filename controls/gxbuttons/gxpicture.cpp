/*
 * Loads an image file as an icon (suffix ico or cur, any case) or a bitmap; an unreadable file
 * gives an empty picture.
 */
#include "controls/gxbuttons/gxpicture.h"

#include <QFileInfo>

GxPicture GxPicture::fromFile(const QString &path)
{
    QImage img(path);
    if (img.isNull())
        return {};
    const QString ext = QFileInfo(path).suffix().toLower();
    const Type t = (ext == QLatin1String("ico") || ext == QLatin1String("cur")) ? Type::Icon : Type::Bitmap;
    return GxPicture(img, t);
}
