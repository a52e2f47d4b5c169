// Typed dates: the one rule every date field reads a typed text by, and a field typed into key by
// key in several locales and zones, whatever part of its text was selected when the typing began.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include "ControlsTestSupport.h"
#include "platform/DateLib.h"
#include "testsupport/TestSupport.h"
#include "testsupport/ZoneAndLocale.h"
#include "ui/controls/DatePicker.h"
#include "ui/controls/TypedDateText.h"

using testsupport::localDate;
using testsupport::ZoneAndLocale;

namespace {

class Owner : public TFDatePickerDelegate
{
public:
    QList<Date> proposed;
    QList<bool> typed;
    void datePickerCellValidateProposedDateValue(TFDatePicker *picker, Date &date, double &) override
    {
        proposed.append(date);
        typed.append(picker->isProposingTypedDate());
    }
};

} // namespace

TEST(TypedDateText, ReadsTheWholeTextInTheFormatsOrder)
{
    struct Case
    {
        const char *zone;
        const char *locale;
        const char *format;
        const char *typed;
        QDateTime expected; // invalid: refused
    };
    const QTime shownTime(8, 0);
    const Case cases[] = {
        {"Europe/Berlin", "de_DE", "dd.MM.yy", "08.04.26", {QDate(2026, 4, 8), shownTime}},
        {"Asia/Kolkata", "de_DE", "dd.MM.yy", "8.4.2026", {QDate(2026, 4, 8), shownTime}},
        {"Asia/Kathmandu", "de_DE", "dd.MM.yy", "8. April 26", {QDate(2026, 4, 8), shownTime}},
        // Day and month alone take the shown year; a two-digit year is the nearest one.
        {"Europe/Berlin", "de_DE", "dd.MM.yy", "08.04", {QDate(2026, 4, 8), shownTime}},
        {"Europe/Berlin", "de_DE", "dd.MM.yy", "1.1.99", {QDate(1999, 1, 1), shownTime}},
        {"Europe/Berlin", "en_US", "M/d/yy", "4/8/26", {QDate(2026, 4, 8), shownTime}},
        {"Europe/Berlin", "C", "d MMM yyyy HH:mm:ss", "01 Mar 2027 08:00:00", {QDate(2027, 3, 1), QTime(8, 0)}},
        {"Asia/Kathmandu", "C", "d MMM yyyy HH:mm", "1 march 2027 13:45", {QDate(2027, 3, 1), QTime(13, 45)}},
        // A typed hour without minutes means the full hour.
        {"Asia/Kolkata", "C", "d MMM yyyy HH:mm", "1 Mar 2027 17", {QDate(2027, 3, 1), QTime(17, 0)}},
        // Refused: no such day, month or time, too many parts, letters, a time the clocks skip.
        {"Europe/Berlin", "de_DE", "dd.MM.yy", "31.02.26", {}},
        {"Europe/Berlin", "de_DE", "dd.MM.yy", "08.13.26", {}},
        {"Europe/Berlin", "de_DE", "dd.MM.yy", "08.04.26.03.26", {}},
        {"Europe/Berlin", "de_DE", "dd.MM.yy", "08.xy.26", {}},
        {"Europe/Berlin", "de_DE", "dd.MM.yy", "08.04.026", {}},
        {"Europe/Berlin", "de_DE", "dd.MM.yy", "", {}},
        {"Europe/Berlin", "C", "d MMM yyyy HH:mm", "1 Mar 2027 24:00", {}},
        {"Europe/Berlin", "C", "d MMM yyyy HH:mm", "29 Mar 2026 02:30", {}},
        // AM and PM, the locale's or English, in any locale and wherever they stand; without one the
        // hour is on the 24-hour clock.
        {"Europe/Berlin", "en_US", "M/d/yy h:mm AP", "4/8/26 9:00 AM", {QDate(2026, 4, 8), QTime(9, 0)}},
        {"Asia/Kolkata", "en_US", "M/d/yy h:mm AP", "4/8/26 9:15 pm", {QDate(2026, 4, 8), QTime(21, 15)}},
        {"Europe/Berlin", "en_US", "M/d/yy h:mm AP", "4/8/26 12:30 AM", {QDate(2026, 4, 8), QTime(0, 30)}},
        {"Europe/Berlin", "en_US", "M/d/yy h:mm AP", "4/8/26 12:30 PM", {QDate(2026, 4, 8), QTime(12, 30)}},
        {"Asia/Kolkata", "en_US", "M/d/yy h:mm AP", "4/8/26 1 p.m.", {QDate(2026, 4, 8), QTime(13, 0)}},
        {"Europe/Berlin", "en_US", "M/d/yy h:mm AP", "4/8/26 13:00", {QDate(2026, 4, 8), QTime(13, 0)}},
        {"Europe/Berlin", "de_DE", "dd.MM.yy HH:mm", "08.04.26 9:00 PM", {QDate(2026, 4, 8), QTime(21, 0)}},
        {"Asia/Kolkata", "C", "d MMM yyyy HH:mm", "8 Apr 2026 9:00 am", {QDate(2026, 4, 8), QTime(9, 0)}},
        {"Europe/Berlin", "es_ES", "d/M/yy H:mm", "8/4/26 9:00 p.\u00a0m.", {QDate(2026, 4, 8), QTime(21, 0)}},
        {"Europe/Berlin", "ko_KR", "yy. M. d. AP h:mm", "26. 4. 8. \uc624\ud6c4 9:00", {QDate(2026, 4, 8), QTime(21, 0)}},
        // A marker needs an hour of a 12-hour clock, and one marker.
        {"Europe/Berlin", "en_US", "M/d/yy h:mm AP", "4/8/26 13:00 PM", {}},
        {"Europe/Berlin", "en_US", "M/d/yy h:mm AP", "4/8/26 0:30 AM", {}},
        {"Europe/Berlin", "en_US", "M/d/yy h:mm AP", "4/8/26 PM", {}},
        {"Europe/Berlin", "en_US", "M/d/yy h:mm AP", "4/8/26 9:00 AM PM", {}},
        {"Europe/Berlin", "en_US", "M/d/yy", "4/8/26 9:00 AM", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + c.locale + " \"" + c.typed + "\"");
        const ZoneAndLocale zone(QByteArray(c.zone), QLocale(QString::fromLatin1(c.locale)));
        const Date shown = localDate(2026, 3, 2, 8, 0);
        const TypedDateReading reading = TypedDateText::read(QString::fromUtf8(c.typed), QString::fromLatin1(c.format), shown);
        if (!c.expected.isValid()) {
            EXPECT_FALSE(reading.date.has_value());
            EXPECT_FALSE(reading.refusal.isEmpty());
            continue;
        }
        ASSERT_TRUE(reading.date.has_value()) << reading.refusal.toStdString();
        const QDate day = c.expected.date();
        const QTime time = c.expected.time();
        EXPECT_EQ(*reading.date, localDate(day.year(), day.month(), day.day(), time.hour(), time.minute()));
    }
}

// What a person typed over a selection (or at the caret) is the date meant when it reads by itself;
// a part typed into one section is read with the rest of the text.
TEST(TypedDateText, AnEditReadsWhatWasTypedOrTheWholeText)
{
    const ZoneAndLocale zone(QByteArray("Europe/Berlin"), QLocale(QStringLiteral("de_DE")));
    const Date shown = localDate(2026, 3, 2, 8, 0);
    const QString before = QStringLiteral("02.03.26");
    struct Case
    {
        int start, end;
        const char *after;
        QDate expected;
    };
    const Case cases[] = {
        {0, 8, "08.04.26", {2026, 4, 8}},        // the whole text selected
        {0, 2, "08.04.26.03.26", {2026, 4, 8}},  // the day section selected, a whole date typed
        {8, 8, "02.03.2608.04.26", {2026, 4, 8}}, // nothing selected, the caret at the end
        {3, 5, "02.04.26", {2026, 4, 2}},        // the month section selected, a month typed
        {1, 1, "012.03.26", {2026, 3, 12}},      // a digit typed inside the day section
        {0, 2, "31.02.26.03.26", {}},            // a date that does not exist is refused
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.after);
        const TypedDateReading reading =
            TypedDateText::readEdit(before, c.start, c.end, QString::fromLatin1(c.after), QStringLiteral("dd.MM.yy"), shown);
        if (!c.expected.isValid()) {
            EXPECT_FALSE(reading.date.has_value());
            EXPECT_FALSE(reading.refusal.isEmpty());
            continue;
        }
        ASSERT_TRUE(reading.date.has_value()) << reading.refusal.toStdString();
        EXPECT_EQ(*reading.date, localDate(c.expected.year(), c.expected.month(), c.expected.day(), 8, 0));
    }
}

// Typed key by key as a person does, in three locales and zones and with the whole text, the first
// section or nothing selected: nothing is proposed on the way, and Return proposes exactly the date
// typed, once.
TEST(TFDatePickerTyping, ADateTypedKeyByKeyIsProposedOnceAsTyped)
{
    enum class Selection { Whole, FirstSection, CaretAtEnd };
    const struct
    {
        const char *zone;
        const char *locale;
    } places[] = {{"Europe/Berlin", "de_DE"}, {"Asia/Kolkata", "en_US"}, {"Asia/Kathmandu", "C"}};
    for (const auto &place : places) {
        const ZoneAndLocale zone(QByteArray(place.zone), QLocale(QString::fromLatin1(place.locale)));
        for (Selection selection : {Selection::Whole, Selection::FirstSection, Selection::CaretAtEnd}) {
            SCOPED_TRACE(std::string(place.locale) + " selection " + std::to_string(int(selection)));
            auto field = controlstest::shown(std::make_unique<TFDatePicker>(), QSize(180, 22));
            Owner owner;
            const Date shown = localDate(2026, 3, 2, 8, 0);
            field->setDateValue(shown);
            field->setDelegate(&owner);
            field->setFocus();
            switch (selection) {
            case Selection::Whole: field->findChild<QLineEdit *>()->selectAll(); break;
            case Selection::FirstSection: field->setSelectedSection(field->sectionAt(0)); break;
            case Selection::CaretAtEnd: field->findChild<QLineEdit *>()->deselect(); field->findChild<QLineEdit *>()->end(false); break;
            }
            const QString typed = DateLib::locale().toString(QDate(2026, 4, 8), QLocale::ShortFormat);
            QTest::keyClicks(field.get(), typed);
            EXPECT_TRUE(owner.proposed.isEmpty());
            QTest::keyClick(field.get(), Qt::Key_Return);
            ASSERT_EQ(owner.proposed.size(), 1) << field->text().toStdString();
            EXPECT_EQ(owner.proposed.front(), localDate(2026, 4, 8, 8, 0));
            EXPECT_TRUE(owner.typed.front());
            EXPECT_EQ(field->dateValue(), localDate(2026, 4, 8, 8, 0));
            EXPECT_EQ(field->text(), DateLib::locale().toString(QDate(2026, 4, 8), field->displayFormat()));
        }
    }
}

// A text that reads as no date, or as one outside the field's range, proposes nothing: the field
// shows its date again and says why. Escape drops the typing; a step starts from what was typed.
TEST(TFDatePickerTyping, UnreadableOrOutOfRangeTextIsRefusedWithTheReason)
{
    const ZoneAndLocale zone(QByteArray("Europe/Berlin"), QLocale(QStringLiteral("de_DE")));
    auto field = controlstest::shown(std::make_unique<TFDatePicker>(), QSize(180, 22));
    Owner owner;
    const Date shown = localDate(2026, 3, 2, 8, 0);
    field->showDateWithin(shown, localDate(2020, 1, 1), localDate(2030, 1, 1));
    field->setDelegate(&owner);
    QSignalSpy refused(field.get(), &TFDatePicker::typedDateRefused);
    for (const char *text : {"31.02.26", "08.04.41", "Montag"}) {
        SCOPED_TRACE(text);
        field->setFocus();
        field->findChild<QLineEdit *>()->selectAll();
        QTest::keyClicks(field.get(), QString::fromLatin1(text));
        QTest::keyClick(field.get(), Qt::Key_Return);
        EXPECT_TRUE(owner.proposed.isEmpty());
        EXPECT_FALSE(field->lastRefusal().isEmpty());
        EXPECT_EQ(field->dateValue(), shown);
        EXPECT_EQ(field->text(), QStringLiteral("02.03.26"));
    }
    EXPECT_EQ(refused.count(), 3);

    field->findChild<QLineEdit *>()->selectAll();
    QTest::keyClicks(field.get(), QStringLiteral("09.03.26"));
    QTest::keyClick(field.get(), Qt::Key_Escape);
    EXPECT_TRUE(owner.proposed.isEmpty());
    EXPECT_EQ(field->text(), QStringLiteral("02.03.26"));

    // Leaving the field ends the typing as Return does.
    field->findChild<QLineEdit *>()->selectAll();
    QTest::keyClicks(field.get(), QStringLiteral("09.03.26"));
    field->clearFocus();
    ASSERT_EQ(owner.proposed.size(), 1);
    EXPECT_EQ(owner.proposed.front(), localDate(2026, 3, 9, 8, 0));
}

// A field with the time of day shows the locale's short time in minutes, its own clock (12 hours with
// AM and PM, or 24), in every zone, with or without seconds asked for; what it shows, and the same
// time typed with AM or PM, read back as the date shown.
TEST(TFDatePickerTyping, TheTimeShowsAndReadsOnTheLocalesClock)
{
    struct Case
    {
        const char *zone;
        const char *locale;
        unsigned elements;
        const char *shown;
        const char *typed; // 9:05 PM, as a person writes it there
    };
    const unsigned minutes = YearMonthDayDatePickerElementFlag | HourMinuteDatePickerElementFlag;
    const unsigned seconds = YearMonthDayDatePickerElementFlag | HourMinuteSecondDatePickerElementFlag;
    const Case cases[] = {
        {"Europe/Berlin", "en_US", minutes, "4/8/26 9:05 PM", "4/8/26 9:05 PM"},
        {"Asia/Kolkata", "en_US", seconds, "4/8/26 9:05 PM", "4/8/26 9:05 pm"},
        {"Europe/Berlin", "de_DE", seconds, "08.04.26 21:05", "08.04.26 9:05 PM"},
        {"Asia/Kolkata", "de_DE", minutes, "08.04.26 21:05", "8.4.26 21:05"},
        {"Europe/Berlin", "C", seconds, "8 Apr 2026 21:05", "8 Apr 2026 9:05 p.m."},
        {"Asia/Kolkata", "C", minutes, "8 Apr 2026 21:05", "8 Apr 2026 21:05"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + c.locale + " " + std::to_string(c.elements));
        const ZoneAndLocale zone(QByteArray(c.zone), QLocale(QString::fromLatin1(c.locale)));
        auto field = controlstest::shown(std::make_unique<TFDatePicker>(), QSize(220, 22));
        Owner owner;
        field->setDatePickerElements(c.elements);
        field->setDateValue(localDate(2026, 3, 2, 8, 0));
        field->setDelegate(&owner);
        const Date meant = localDate(2026, 4, 8, 21, 5);
        for (const char *typed : {c.shown, c.typed}) {
            SCOPED_TRACE(typed);
            field->setDateValue(localDate(2026, 3, 2, 8, 0));
            field->setFocus();
            field->findChild<QLineEdit *>()->selectAll();
            QTest::keyClicks(field.get(), QString::fromUtf8(typed));
            QTest::keyClick(field.get(), Qt::Key_Return);
            EXPECT_TRUE(field->lastRefusal().isEmpty()) << field->lastRefusal().toStdString();
            EXPECT_EQ(field->dateValue(), meant);
            EXPECT_EQ(field->text(), QString::fromUtf8(c.shown));
        }
        ASSERT_EQ(owner.proposed.size(), 2);
    }
}
