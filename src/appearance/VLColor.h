#pragma once

#include <QColor>
#include <QMetaType>

// A colour of the model: four single-precision components in one colour space. Model colours are
// compared exactly (a task's colour against the palette's bar colours), and QColor's 16-bit channels
// cannot hold k/255 in single precision, so the components live here and QColor is made for drawing.
//
// A default-constructed colour is absent ("no colour"). Components widen to double and narrow back
// without loss, so a record may store them as four plain numbers.
class VLColor
{
public:
    // Rgb is the space of every colour made from components; ExtendedRgb stands for a colour that
    // arrived in another space: the same numbers there are a different colour.
    enum class Space : quint8 { Absent, Rgb, ExtendedRgb };

    constexpr VLColor() = default;
    constexpr VLColor(float red, float green, float blue, float alpha = 1.0f, Space space = Space::Rgb)
        : m_red(red), m_green(green), m_blue(blue), m_alpha(alpha), m_space(space)
    {
    }

    // Components k/255 computed in single precision (91/255 is 0.35686275362968445).
    static constexpr VLColor fromRgb255(int red, int green, int blue, float alpha = 1.0f)
    {
        return VLColor(float(red) / 255.0f, float(green) / 255.0f, float(blue) / 255.0f, alpha);
    }
    static constexpr VLColor grey(float white, float alpha = 1.0f) { return VLColor(white, white, white, alpha); }

    // An invalid QColor gives an absent colour. Channels that hold an 8-bit value k come back as k/255
    // in single precision, so a colour picked as 91, 175, 238 is the palette's bar colour.
    static VLColor fromQColor(const QColor &color);
    QColor toQColor() const;

    constexpr bool isValid() const { return m_space != Space::Absent; }
    constexpr Space space() const { return m_space; }
    constexpr float red() const { return m_red; }
    constexpr float green() const { return m_green; }
    constexpr float blue() const { return m_blue; }
    constexpr float alpha() const { return m_alpha; }

    // Each component, alpha included, moves the fraction of the way to `other`'s; blending with black
    // at 0.2 scales red, green and blue by 0.8 and makes alpha 0.8 * alpha + 0.2. Absent stays absent.
    VLColor blendedWithFraction(double fraction, const VLColor &other) const;

    // Exact: the same space and the same four components. Two absent colours are equal.
    friend constexpr bool operator==(const VLColor &a, const VLColor &b)
    {
        if (!a.isValid() || !b.isValid())
            return a.isValid() == b.isValid();
        return a.m_space == b.m_space && a.m_red == b.m_red && a.m_green == b.m_green && a.m_blue == b.m_blue
            && a.m_alpha == b.m_alpha;
    }

private:
    float m_red = 0.0f;
    float m_green = 0.0f;
    float m_blue = 0.0f;
    float m_alpha = 0.0f;
    Space m_space = Space::Absent;
};

Q_DECLARE_METATYPE(VLColor)
