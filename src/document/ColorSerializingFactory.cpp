/*
 * Carries a colour through the archive as four separate float values, each under its own key.
 */
#include "document/ColorSerializingFactory.h"

std::shared_ptr<Color> Color::initFromNSColor(const VLColor &color)
{
    // An invalid colour yields no record, and colorFrom() turns the missing record back into a
    // default VLColor, so the absence survives a round trip.
    if (!color.isValid())
        return nullptr;
    // Our colours always carry red, green and blue; one that arrived in another space keeps its
    // numbers, as no space is stored.
    auto record = std::make_shared<Color>();
    record->m_red = ArchiveValue::fromFloat(color.red());
    record->m_green = ArchiveValue::fromFloat(color.green());
    record->m_blue = ArchiveValue::fromFloat(color.blue());
    record->m_alpha = ArchiveValue::fromFloat(color.alpha());
    return record;
}

VLColor Color::color() const
{
    // Components are passed on as read, with no clamping here. Alpha is treated like the rest, so
    // a record without it gives alpha 0 and not an opaque colour.
    return VLColor(m_red.toFloat(), m_green.toFloat(), m_blue.toFloat(), m_alpha.toFloat(), VLColor::Space::Rgb);
}

void Color::encodeWithCoder(KeyedArchiver &coder) const
{
    coder.encodeObject(m_red, QStringLiteral("red"));
    coder.encodeObject(m_green, QStringLiteral("green"));
    coder.encodeObject(m_blue, QStringLiteral("blue"));
    coder.encodeObject(m_alpha, QStringLiteral("alpha"));
}

void Color::initWithCoder(KeyedUnarchiver &coder)
{
    // The keys and the Float kind have to match what encodeWithCoder() and initFromNSColor()
    // produce.
    m_red = coder.decodeObjectForKey(QStringLiteral("red"), ArchiveValue::Kind::Float);
    m_green = coder.decodeObjectForKey(QStringLiteral("green"), ArchiveValue::Kind::Float);
    m_blue = coder.decodeObjectForKey(QStringLiteral("blue"), ArchiveValue::Kind::Float);
    m_alpha = coder.decodeObjectForKey(QStringLiteral("alpha"), ArchiveValue::Kind::Float);
}
