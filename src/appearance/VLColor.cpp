/*
 * Converts between QColor and the model's single-precision components, and blends two colours. An
 * absent colour and an invalid QColor turn into each other, so "no colour" survives the way there
 * and back.
 */
#include "appearance/VLColor.h"

#include <QRgba64>

namespace {

// For example 91 is stored as 23387, which 257 divides, so it returns 91/255 in float; 23388 takes
// the general division.
float channelComponent(quint16 channel)
{
    // An 8-bit value k is stored as k * 257; give it back as the single-precision k/255 that the
    // palette uses rather than the double k/255 narrowed to float.
    if (channel % 257 == 0)
        return float(channel / 257) / 255.0f;
    return float(double(channel) / 65535.0);
}

} // namespace

VLColor VLColor::fromQColor(const QColor &color)
{
    if (!color.isValid())
        return {};
    if (color.spec() == QColor::ExtendedRgb)
        return VLColor(color.redF(), color.greenF(), color.blueF(), color.alphaF(), Space::ExtendedRgb);
    const QRgba64 rgba = color.rgba64();
    return VLColor(channelComponent(rgba.red()), channelComponent(rgba.green()), channelComponent(rgba.blue()),
                   channelComponent(rgba.alpha()));
}

QColor VLColor::toQColor() const
{
    switch (m_space) {
    case Space::Absent:
        return {};
    case Space::Rgb:
        return QColor::fromRgbF(qBound(0.0f, m_red, 1.0f), qBound(0.0f, m_green, 1.0f), qBound(0.0f, m_blue, 1.0f),
                                qBound(0.0f, m_alpha, 1.0f));
    // Not clamped like Rgb, as extended components may lie outside 0 to 1.
    case Space::ExtendedRgb:
        return QColor::fromRgbF(m_red, m_green, m_blue, m_alpha).toExtendedRgb();
    }
    return {};
}

VLColor VLColor::blendedWithFraction(double fraction, const VLColor &other) const
{
    if (!isValid() || !other.isValid())
        return {};
    const auto mix = [fraction](float mine, float theirs) {
        return float((1.0 - fraction) * double(mine) + fraction * double(theirs));
    };
    // The numbers are mixed without converting spaces, and the result keeps this colour's space,
    // not the other's.
    return VLColor(mix(m_red, other.m_red), mix(m_green, other.m_green), mix(m_blue, other.m_blue),
                   mix(m_alpha, other.m_alpha), m_space);
}
