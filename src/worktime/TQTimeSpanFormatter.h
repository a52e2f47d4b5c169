#pragma once

#include <QDataStream>
#include <QMap>
#include <QLocale>
#include <QString>
#include <QVariant>

class TQTimeSpan;

// Decimal numbers in the user's locale (separators and grouping), at most three fraction digits,
// zero written "0". Reads the longest number at a position.
class TQDecimalNumberFormat
{
public:
    TQDecimalNumberFormat();
    explicit TQDecimalNumberFormat(const QLocale &locale) : m_locale(locale) {}

    const QLocale &locale() const { return m_locale; }
    QString stringFromNumber(double value) const;
    // Reads an unsigned number at `position` and moves past it; false (position unchanged) when none.
    bool scanNumber(const QString &text, qsizetype &position, double &value) const;
    // The whole text (blanks around it and a leading minus allowed) as one number; false when any of
    // it does not read.
    bool numberFromString(const QString &text, double &value) const;

private:
    QLocale m_locale;
};

// The duration text: shows durations with the chosen units (2 days and 4 hours as "2d 4h") and reads
// typed durations back. Unit sizes are hours per day, week, month and year.
class TQTimeSpanFormatter
{
public:
    // Standard work time, only seconds shown, parsing answers a number of hours.
    TQTimeSpanFormatter();

    // Unit sizes.
    void setStandardCalendarTime();
    // From the settings' seconds per effort unit (codes 3 day .. 6 year).
    void setStandardWorkTimeProject(const QMap<int, double> &effortUnitConversions);
    bool isStandardWorkTime() const;

    float hoursPerDay() const { return m_hoursPerDay; }
    float hoursPerWeek() const { return m_hoursPerWeek; }
    float hoursPerMonth() const { return m_hoursPerMonth; }
    float hoursPerYear() const { return m_hoursPerYear; }
    void setHoursPerDay(float hours) { m_hoursPerDay = hours; }
    void setHoursPerWeek(float hours) { m_hoursPerWeek = hours; }
    void setHoursPerMonth(float hours) { m_hoursPerMonth = hours; }
    void setHoursPerYear(float hours) { m_hoursPerYear = hours; }

    // Display units from the settings' unit codes (0 seconds .. 6 years); a missing code hides the unit.
    void setDisplayUnitsValues(const QMap<int, bool> &unitCodes);
    bool displayYears() const { return m_display[0]; }
    bool displayMonths() const { return m_display[1]; }
    bool displayWeeks() const { return m_display[2]; }
    bool displayDays() const { return m_display[3]; }
    bool displayHours() const { return m_display[4]; }
    bool displayMinutes() const { return m_display[5]; }
    bool displaySeconds() const { return m_display[6]; }
    void setDisplayYears(bool value) { m_display[0] = value; }
    void setDisplayMonths(bool value) { m_display[1] = value; }
    void setDisplayWeeks(bool value) { m_display[2] = value; }
    void setDisplayDays(bool value) { m_display[3] = value; }
    void setDisplayHours(bool value) { m_display[4] = value; }
    void setDisplayMinutes(bool value) { m_display[5] = value; }
    void setDisplaySeconds(bool value) { m_display[6] = value; }
    // By unit-table index (0 years .. 6 seconds).
    bool displaysUnit(int unitIndex) const { return unitIndex >= 0 && unitIndex < 7 && m_display[unitIndex]; }

    bool shouldReturnNumber() const { return m_returnNumber; }
    void setShouldReturnNumber(bool value) { m_returnNumber = value; }
    bool floatValuesInSeconds() const { return m_floatValuesInSeconds; }
    void setFloatValuesInSeconds(bool value) { m_floatValuesInSeconds = value; }
    float roundingInterval() const { return m_roundingInterval; }
    void setRoundingInterval(float step) { m_roundingInterval = step; }
    bool usesArchiveUnitStrings() const { return m_usesArchiveUnitStrings; }
    void setUsesArchiveUnitStrings(bool value) { m_usesArchiveUnitStrings = value; }
    bool displayUnmodifiedTimeSpan() const { return m_displayUnmodifiedTimeSpan; }
    void setDisplayUnmodifiedTimeSpan(bool value) { m_displayUnmodifiedTimeSpan = value; }
    bool shouldUseVerboseFormat() const { return m_shouldUseVerboseFormat; }
    void setUseVerboseFormat(bool value) { m_shouldUseVerboseFormat = value; }

    const TQDecimalNumberFormat &numberFormatter() const { return m_numberFormatter; }

    static QString localizedPluralStringForUnits(int unitIndex);

    // Display text of a number of hours (seconds with floatValuesInSeconds), a span, or a list standing
    // for its first element; "" for anything else.
    QString stringForObjectValue(const QVariant &value) const;
    QString stringForObjectValue(double number) const;
    QString stringForObjectValue(const TQTimeSpan &span) const;
    // Text to edit: "" for nothing and for a zero span, else the text without rounding.
    QString editingStringForObjectValue(const QVariant &value) const;
    QString placeholderString() const;

    // Parses typed text. On success `object` is a span, a number (shouldReturnNumber) or nothing (empty
    // text, a lone "."); on failure it is left alone and `errorDescription`, when given, gets the message.
    bool getObjectValue(QVariant *object, const QString &string, QString *errorDescription = nullptr) const;
    QVariant timeSpanValueForString(const QString &string, QString *errorDescription = nullptr) const;
    // A typed duration read whole, in seconds (single precision, as a span holds it): false, with the
    // reason in `why`, when the text does not read or, unless allowed, reads below zero. An empty
    // text, or one that reads as no value, is 0. The outline's cells and the inspectors read with it.
    bool secondsFromString(const QString &text, double *seconds, QString *why = nullptr,
                           bool allowNegative = false) const;
    // Spreads a number of hours (or seconds) over the shown units.
    TQTimeSpan timeSpanValueForNumberValue(double number) const;

    void encodeWithCoder(QDataStream &stream) const;
    // Restores the fields in the order written; false on a short or damaged stream.
    bool initWithCoder(QDataStream &stream);

    static QString invalidFormatMessage();
    // A lag's duration text (signed or not) with the lag's own sign in front, so that it reads back
    // as a lag of that sign; "" where the text shows no time at all, a lag rounded away, which reads
    // back as no lag.
    static QString signedLagText(const QString &durationText, double seconds);

private:
    QString textForSeconds(double seconds, bool withRounding) const;
    QString textForUnmodifiedTimeSpan(const TQTimeSpan &span) const;
    QString stringForObjectValue(const QVariant &value, bool withRounding) const;
    QString unitString(int unitIndex, bool plural) const;
    float useRoundingOnValue(float value) const;
    int smallestShownUnit() const;

    TQDecimalNumberFormat m_numberFormatter;
    bool m_shouldUseVerboseFormat = false;
    float m_hoursPerDay = 8.0f;
    float m_hoursPerWeek = 40.0f;
    float m_hoursPerMonth = 160.0f;
    float m_hoursPerYear = 1920.0f;
    float m_roundingInterval = 0.0f;
    bool m_returnNumber = true;
    bool m_displayUnmodifiedTimeSpan = false;
    bool m_floatValuesInSeconds = false;
    bool m_display[7] = {false, false, false, false, false, false, true};
    bool m_usesArchiveUnitStrings = false;
};
