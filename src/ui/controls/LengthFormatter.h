#pragma once

#include <QList>
#include <QLocale>
#include <QString>

// The names of one length unit: short, medium, and the long ones for one and for many.
struct VLLengthUnit
{
    QString shortString;
    QString mediumString;
    QString longString;
    QString mLongString;
};

// Shows a length in metres in the locale's measurement system (metric or imperial) and reads free text
// back: every number with the unit written after it ("1 m 20 cm", "3 in", "2,5", "2.5e-2 m"); a bare
// number counts in centimetres or inches by the locale. Reading never fails: text without a number is 0,
// and the answer is never negative or non-finite (a sign is not part of a number; one too large is 0).
class VLLengthFormatter
{
public:
    enum class UnitStyle { Short, Medium, Long };
    enum class Unit { Millimetre, Centimetre, Metre, Kilometre, Inch, Foot, Yard, Mile };

    explicit VLLengthFormatter(const QLocale &locale = QLocale(), UnitStyle style = UnitStyle::Short);

    void setUnitStyle(UnitStyle style) { m_style = style; }
    UnitStyle unitStyle() const { return m_style; }
    // Digits after the decimal point at most, trailing zeros dropped: 3 unless set.
    void setMaximumFractionDigits(int digits) { m_fractionDigits = digits; }
    bool isMetric() const;

    QString stringFromMeters(double meters) const;
    // In the one unit given, whatever the size: fields side by side read alike.
    QString stringFromMeters(double meters, Unit unit) const;
    // Always a length in metres.
    double metersFromString(const QString &text) const;
    // The platform form: always succeeds and fills the value when given a place.
    bool getObjectValue(double *value, const QString &text) const;

    static double metersPerUnit(Unit unit);
    // Names of a unit in the current language.
    static VLLengthUnit unitNames(Unit unit);
    QString unitName(Unit unit, double value) const;

private:
    QLocale m_locale;
    UnitStyle m_style;
    int m_fractionDigits = 3;
};
