#pragma once

#include <QImage>
#include <QMetaType>
#include <QString>

// A picture assigned to a button: a bitmap (BMP, GIF, JPEG, PNG) or an icon.
// Icons are stretched when drawn and never cut a custom shape; bitmaps are
// drawn with their top-left pixel as the transparent key colour. The image
// is kept as 32-bit ARGB whatever it was loaded from, so two pictures with
// the same pixels compare equal.
class GxPicture
{
public:
    enum class Type { None, Bitmap, Icon };

    GxPicture() = default;
    GxPicture(const QImage &image, Type type)
        : m_image(image.isNull() || type == Type::None ? QImage() : image.convertToFormat(QImage::Format_ARGB32))
        , m_type(m_image.isNull() ? Type::None : type)
    {
    }

    // Loads a file; .ico and .cur become icons, everything else a bitmap.
    static GxPicture fromFile(const QString &path);

    bool isEmpty() const { return m_type == Type::None; }
    bool isIcon() const { return m_type == Type::Icon; }
    Type type() const { return m_type; }
    const QImage &image() const { return m_image; }

    bool operator==(const GxPicture &o) const { return m_type == o.m_type && m_image == o.m_image; }
    bool operator!=(const GxPicture &o) const { return !(*this == o); }

private:
    QImage m_image;
    Type m_type = Type::None;
};

Q_DECLARE_METATYPE(GxPicture)
