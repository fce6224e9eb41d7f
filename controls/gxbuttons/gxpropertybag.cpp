/*
 * Holds a button's named values as an ordered list of name/value pairs, found by a
 * case-insensitive linear scan, and converts them to and from JSON. WriteProperty consults
 * sameValue to drop values equal to their default. toJsonValue and fromJsonValue map each variant
 * type to a JSON form and back, and toJson writes the members by hand so they stay in entry order.
 * fromJson and load parse text into a bag through fromJsonObject, and save writes toJson's text
 * through QSaveFile.
 */
#include "controls/gxbuttons/gxpropertybag.h"

#include "controls/gxbuttons/gxpicture.h"

#include <QBuffer>
#include <QFile>
#include <QFont>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>
#include <cmath>

namespace {

// Every integer width and double counts as a number, so an int written by a button and the qint64
// that a loaded bag holds for it compare equal.
bool isNumber(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Double:
        return true;
    default:
        return false;
    }
}

QJsonObject fontToJson(const QFont &f)
{
    QJsonObject o;
    o.insert(QStringLiteral("family"), f.family());
    // QFont reports a point size of -1 when its size was set in pixels, so such a font is stored
    // as pixels.
    if (f.pointSizeF() > 0)
        o.insert(QStringLiteral("size"), f.pointSizeF());
    else
        o.insert(QStringLiteral("pixels"), f.pixelSize());
    o.insert(QStringLiteral("weight"), int(f.weight()));
    o.insert(QStringLiteral("italic"), f.italic());
    o.insert(QStringLiteral("underline"), f.underline());
    o.insert(QStringLiteral("strikeout"), f.strikeOut());
    return o;
}

QFont fontFromJson(const QJsonObject &o)
{
    QFont f(o.value(QStringLiteral("family")).toString());
    // A pixel size wins over a point size when both are present and is raised to at least 1; a
    // missing or non-positive size leaves the family's default size.
    if (o.contains(QStringLiteral("pixels")))
        f.setPixelSize(std::max(1, o.value(QStringLiteral("pixels")).toInt()));
    else if (o.value(QStringLiteral("size")).toDouble() > 0)
        f.setPointSizeF(o.value(QStringLiteral("size")).toDouble());
    // A missing weight reads as 400; any other weight is clamped to 1..1000, the range QFont
    // weights take.
    const int weight = o.value(QStringLiteral("weight")).toInt(400);
    f.setWeight(QFont::Weight(std::clamp(weight, 1, 1000)));
    f.setItalic(o.value(QStringLiteral("italic")).toBool());
    f.setUnderline(o.value(QStringLiteral("underline")).toBool());
    f.setStrikeOut(o.value(QStringLiteral("strikeout")).toBool());
    return f;
}

QJsonObject pictureToJson(const GxPicture &p)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    p.image().save(&buffer, "PNG");
    QJsonObject o;
    o.insert(QStringLiteral("type"), p.isIcon() ? QStringLiteral("icon") : QStringLiteral("bitmap"));
    o.insert(QStringLiteral("png"), QString::fromLatin1(png.toBase64()));
    return o;
}

// Embedded pictures are PNG only; references only to compiled-in resources.
QVariant pictureFromJson(const QJsonObject &o)
{
    const QString type = o.value(QStringLiteral("type")).toString();
    GxPicture::Type t;
    // Any other type name gives an invalid variant, which fromJsonObject drops.
    if (type == QLatin1String("bitmap"))
        t = GxPicture::Type::Bitmap;
    else if (type == QLatin1String("icon"))
        t = GxPicture::Type::Icon;
    else
        return {};
    QImage img;
    if (o.contains(QStringLiteral("png"))) {
        const QByteArray data = QByteArray::fromBase64(o.value(QStringLiteral("png")).toString().toLatin1());
        img = QImage::fromData(data, "PNG");
    } else {
        const QString file = o.value(QStringLiteral("file")).toString();
        // Only resource paths starting with ":/" are opened; any other file name gives no entry.
        if (!file.startsWith(QLatin1String(":/")))
            return {};
        img = QImage(file);
    }
    if (img.isNull())
        return {};
    return QVariant::fromValue(GxPicture(img, t));
}

QJsonValue toJsonValue(const QVariant &v)
{
    if (v.typeId() == QMetaType::QString)
        return v.toString();
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    if (v.typeId() == QMetaType::QFont)
        return fontToJson(v.value<QFont>());
    if (v.typeId() == qMetaTypeId<GxPicture>())
        return pictureToJson(v.value<GxPicture>());
    // Doubles are tested before other numbers so fractions survive; every other number goes out as
    // the double of its 64-bit value, e.g. a colour 0x80000005 becomes 2147483653.
    if (v.typeId() == QMetaType::Double)
        return v.toDouble();
    if (isNumber(v))
        return double(v.toLongLong());
    return v.toString();
}

QVariant fromJsonValue(const QJsonValue &j)
{
    switch (j.type()) {
    case QJsonValue::String: return j.toString();
    case QJsonValue::Bool: return j.toBool();
    case QJsonValue::Double: {
        const double d = j.toDouble();
        // Whole values below 9e15 in magnitude, inside the range a double holds exactly, come back
        // as qint64: 12 gives qint64 12, while 9.75 stays a double.
        if (std::floor(d) == d && std::abs(d) < 9.0e15)
            return QVariant::fromValue(qint64(d));
        return d;
    }
    case QJsonValue::Object: {
        const QJsonObject o = j.toObject();
        // An object with a family member is read as a font before the type member is tried; any
        // other object gives no value.
        if (o.contains(QStringLiteral("family")))
            return fontFromJson(o);
        if (o.contains(QStringLiteral("type")))
            return pictureFromJson(o);
        return {};
    }
    default: return {};
    }
}

// One JSON value as text, escaped by Qt's own writer.
QByteArray jsonText(const QJsonValue &v)
{
    // QJsonDocument writes only arrays and objects, so the value is wrapped in a one-element array
    // and the brackets are cut off: "Caption" becomes ["Caption"] and then the quoted string
    // again.
    QByteArray a = QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact);
    return a.mid(1, a.size() - 2);
}

} // namespace

bool GxPropertyBag::sameValue(const QVariant &a, const QVariant &b)
{
    // Fonts are equal when everything the bag keeps of them is.
    if (a.typeId() == QMetaType::QFont && b.typeId() == QMetaType::QFont)
        return fontToJson(a.value<QFont>()) == fontToJson(b.value<QFont>());
    // When either side is a double both compare as doubles, so 2 and 2.0 are equal; otherwise they
    // compare as 64-bit integers.
    if (isNumber(a) && isNumber(b)) {
        if (a.typeId() == QMetaType::Double || b.typeId() == QMetaType::Double)
            return a.toDouble() == b.toDouble();
        return a.toLongLong() == b.toLongLong();
    }
    return a == b;
}

int GxPropertyBag::indexOf(const QString &name) const
{
    // The first entry whose name matches in any case wins; WriteProperty and fromJsonObject keep a
    // bag to at most one such entry.
    for (int i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].first.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant GxPropertyBag::ReadProperty(const QString &name, const QVariant &defaultValue) const
{
    const int i = indexOf(name);
    return i < 0 ? defaultValue : m_entries[i].second;
}

void GxPropertyBag::WriteProperty(const QString &name, const QVariant &value, const QVariant &defaultValue)
{
    const int i = indexOf(name);
    if (defaultValue.isValid() && sameValue(value, defaultValue)) {
        // Left out, so a load takes the default again.
        if (i >= 0)
            m_entries.removeAt(i);
        return;
    }
    // An existing entry keeps its place and its first spelling of the name; a new one goes to the
    // end, an order toJson preserves.
    if (i >= 0)
        m_entries[i].second = value;
    else
        m_entries.append({name, value});
}

QStringList GxPropertyBag::names() const
{
    QStringList out;
    for (const auto &e : m_entries)
        out << e.first;
    return out;
}

bool GxPropertyBag::operator==(const GxPropertyBag &o) const
{
    // Since neither bag holds two entries for one name, equal sizes plus every name found with the
    // same value make the bags equal as sets.
    if (m_entries.size() != o.m_entries.size())
        return false;
    for (const auto &e : m_entries) {
        const int j = o.indexOf(e.first);
        if (j < 0 || !sameValue(e.second, o.m_entries[j].second))
            return false;
    }
    return true;
}

QByteArray GxPropertyBag::toJson() const
{
    // Written by hand to keep the entries in their order.
    QByteArray out("{\n");
    for (int i = 0; i < m_entries.size(); ++i) {
        // Each entry becomes one indented line with name and value escaped by jsonText; every line
        // but the last ends in a comma.
        out += "    " + jsonText(m_entries[i].first) + ": " + jsonText(toJsonValue(m_entries[i].second));
        out += i + 1 < m_entries.size() ? ",\n" : "\n";
    }
    out += "}\n";
    return out;
}

GxPropertyBag GxPropertyBag::fromJsonObject(const QJsonObject &object)
{
    GxPropertyBag bag;
    for (auto it = object.begin(); it != object.end(); ++it) {
        const QVariant v = fromJsonValue(it.value());
        // Invalid values, such as undecodable pictures, arrays or nulls, are skipped; of names
        // that differ only by case, the first met in iteration order is kept.
        if (v.isValid() && !bag.contains(it.key()))
            bag.m_entries.append({it.key(), v});
    }
    return bag;
}

GxPropertyBag GxPropertyBag::fromJson(const QByteArray &json, QString *error)
{
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &pe);
    if (pe.error != QJsonParseError::NoError || !doc.isObject()) {
        if (error)
            *error = pe.error != QJsonParseError::NoError ? pe.errorString() : QStringLiteral("not a JSON object");
        return {};
    }
    // Clearing the error on success lets load use an empty message as its success flag.
    if (error)
        error->clear();
    return fromJsonObject(doc.object());
}

bool GxPropertyBag::save(const QString &path, QString *error) const
{
    QSaveFile f(path);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves the old file; the checks stop at the first failure.
    if (!f.open(QIODevice::WriteOnly) || f.write(toJson()) < 0 || !f.commit()) {
        if (error)
            *error = f.errorString();
        return false;
    }
    return true;
}

GxPropertyBag GxPropertyBag::load(const QString &path, QString *error, bool *ok)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = f.errorString();
        if (ok)
            *ok = false;
        return {};
    }
    QString e;
    // When the file opens but its text fails to parse, ok reports false and the bag is empty.
    GxPropertyBag bag = fromJson(f.readAll(), &e);
    if (error)
        *error = e;
    if (ok)
        *ok = e.isEmpty();
    return bag;
}
