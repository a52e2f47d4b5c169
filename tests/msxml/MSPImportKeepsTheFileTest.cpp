// What an imported plan keeps of its file beyond the tasks: the calendars its resources work by, its
// currency, and word of the tasks it could not keep where the file put them.

#include "ConversionTestSupport.h"

#include "model/ProjectSettings.h"
#include "model/Staff.h"
#include "msxml/MSPDateTime.h"
#include "msxml/MSPDocumentExchange.h"
#include "msxml/XMLProjectDocument.h"
#include "testsupport/ClockChanges.h"
#include "testsupport/ZoneAndLocale.h"
#include "worktime/VLCalendar.h"

#include <QTemporaryDir>

using namespace msxmltest;

namespace {

QString workingTimes(std::initializer_list<std::pair<const char *, const char *>> spans)
{
    QString text = QStringLiteral("<WorkingTimes>");
    for (const auto &[from, to] : spans)
        text += QStringLiteral("<WorkingTime><FromTime>%1</FromTime><ToTime>%2</ToTime></WorkingTime>")
                    .arg(QString::fromLatin1(from), QString::fromLatin1(to));
    return text + QStringLiteral("</WorkingTimes>");
}

// A week whose days 1..7 work the given times, or rest where none are given.
QString week(const std::function<QString(int)> &timesOfDay)
{
    QString text = QStringLiteral("<WeekDays>");
    for (int day = 1; day <= 7; ++day) {
        const QString times = timesOfDay(day);
        text += QStringLiteral("<WeekDay><DayType>%1</DayType><DayWorking>%2</DayWorking>%3</WeekDay>")
                    .arg(day)
                    .arg(times.isEmpty() ? 0 : 1)
                    .arg(times);
    }
    return text + QStringLiteral("</WeekDays>");
}

const QString kStandard = QStringLiteral("<Calendar><UID>1</UID><Name>Standard</Name><IsBaseCalendar>1</IsBaseCalendar>")
    + week([](int day) {
          return day >= 2 && day <= 6 ? workingTimes({{"08:00:00", "12:00:00"}, {"13:00:00", "17:00:00"}}) : QString();
      })
    + QStringLiteral("</Calendar>");

} // namespace

TEST(MSPImportCurrency, TheFilesSymbolAndCodeNameTheCurrency)
{
    const struct
    {
        const char *name;
        const char *fields;
        const char *code;
    } cases[] = {
        {"pound symbol alone", "<CurrencySymbol>\u00a3</CurrencySymbol>", "GBP"},
        {"pound symbol, code of another currency", "<CurrencySymbol>\u00a3</CurrencySymbol><CurrencyCode>USD</CurrencyCode>", "GBP"},
        {"symbol and code agree", "<CurrencySymbol>\u20ac</CurrencySymbol><CurrencyCode>EUR</CurrencyCode>", "EUR"},
        {"code alone", "<CurrencyCode>CHF</CurrencyCode>", "CHF"},
        {"a symbol nobody writes, with a code", "<CurrencySymbol>\u00a4\u00a4</CurrencySymbol><CurrencyCode>NOK</CurrencyCode>", "NOK"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto document = importBytes(projectFile(QString::fromUtf8(c.fields)
                                                      + QStringLiteral("<Tasks><Task><UID>1</UID><ID>1</ID><Name>A</Name>"
                                                                       "<Duration>PT8H0M0S</Duration></Task></Tasks>")));
        EXPECT_EQ(document->projectSettings()->currency().ISOcode(), QString::fromLatin1(c.code));
        // Written back with its own symbol, and read as the same currency.
        std::shared_ptr<MSPProject> tree = MSPProject::exportProject(document.get());
        EXPECT_EQ(tree->pCurrencyCode, QString::fromLatin1(c.code));
        EXPECT_FALSE(tree->pCurrencySymbol.value_or(QString()).trimmed().isEmpty());
    }
}

// Tasks dated before the file's project start are moved to it; the person is told how many, with the
// first few named, and the plan still opens.
TEST(MSPImportNotice, TasksThatCouldNotKeepTheirDatesAreCountedAndNamed)
{
    QString tasks;
    for (int i = 1; i <= 7; ++i)
        tasks += QStringLiteral("<Task><UID>%1</UID><ID>%1</ID><Name>Early %1</Name><Start>2024-04-01T08:00:00</Start>"
                                "<Duration>PT8H0M0S</Duration><ConstraintType>2</ConstraintType>"
                                "<ConstraintDate>2024-04-01T08:00:00</ConstraintDate></Task>")
                     .arg(i);
    tasks += QStringLiteral("<Task><UID>8</UID><ID>8</ID><Name>On time</Name><Start>2024-05-06T08:00:00</Start>"
                            "<Duration>PT8H0M0S</Duration></Task>");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("early.xml"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(projectFile(QStringLiteral("<Tasks>") + tasks + QStringLiteral("</Tasks>")));
    file.close();

    QString error;
    QString notice;
    const std::unique_ptr<VLDocument> document = mspdocument::importDocument(path, &error, nullptr, &notice);
    ASSERT_TRUE(document) << error.toStdString();
    EXPECT_TRUE(notice.startsWith(QStringLiteral("7 tasks could not keep"))) << notice.toStdString();
    for (const char *name : {"Early 1", "Early 5"})
        EXPECT_TRUE(notice.contains(QString::fromLatin1(name))) << notice.toStdString();
    EXPECT_FALSE(notice.contains(QStringLiteral("Early 6"))) << notice.toStdString();
    EXPECT_TRUE(notice.contains(QStringLiteral("and 2 more"))) << notice.toStdString();
    EXPECT_FALSE(notice.contains(QStringLiteral("On time"))) << notice.toStdString();

    // A plan that keeps every date says nothing.
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(projectFile(QStringLiteral("<Tasks><Task><UID>1</UID><ID>1</ID><Name>A</Name><Start>2024-05-06T08:00:00</Start>"
                                          "<Duration>PT8H0M0S</Duration></Task></Tasks>")));
    file.close();
    notice.clear();
    ASSERT_TRUE(mspdocument::importDocument(path, &error, nullptr, &notice)) << error.toStdString();
    EXPECT_TRUE(notice.isEmpty()) << notice.toStdString();
}

// A chain of one-day tasks over a zone's moves past the zone data's last listed year, where the
// zone's rule gives them, keeps every start and end the file gives, as the C library reads the zone:
// in either hemisphere, with summer time across the new year, moving at 24:00, by half an hour.
TEST(MSPImportNotice, OneDayTasksKeepTheirTimesAcrossTheMovesOfEveryZone)
{
    const char *zones[] = {"America/Santiago", "Australia/Lord_Howe", "America/Nuuk", "Europe/Berlin", "Pacific/Auckland"};
    const QList<QDate> days = testsupport::workingDaysFrom(QDate(2037, 11, 2), 330);
    QString tasks;
    for (int i = 0; i < days.size(); ++i) {
        const QString day = days[i].toString(Qt::ISODate);
        tasks += QStringLiteral("<Task><UID>%1</UID><ID>%1</ID><Name>Day %2</Name><Start>%2T08:00:00</Start>"
                                "<Finish>%2T17:00:00</Finish><Duration>PT8H0M0S</Duration>")
                     .arg(i + 1)
                     .arg(day);
        if (i > 0)
            tasks += QStringLiteral("<PredecessorLink><PredecessorUID>%1</PredecessorUID><Type>1</Type></PredecessorLink>").arg(i);
        tasks += QStringLiteral("</Task>");
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("chain.xml"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(projectFile(QStringLiteral("<Tasks>") + tasks + QStringLiteral("</Tasks>"), QStringLiteral("2037-11-02T08:00:00")));
    file.close();

    for (const char *zone : zones) {
        SCOPED_TRACE(zone);
        const testsupport::ZoneAndLocale zoneScope(zone, QLocale::c());
        const testsupport::SystemZone system(zone);
        QString error;
        QString notice;
        const std::unique_ptr<VLDocument> document = mspdocument::importDocument(path, &error, nullptr, &notice);
        ASSERT_TRUE(document) << error.toStdString();
        EXPECT_TRUE(notice.isEmpty()) << notice.left(300).toStdString();
        QStringList wrong;
        for (const auto &[id, task] : document->project()->allTasks()) {
            const QDate day = QDate::fromString(task->title().mid(4), Qt::ISODate);
            const QString expected = system.wallText(system.instant(day, 8)) + QLatin1Char('-') + system.wallText(system.instant(day, 17));
            const QString kept = task->startDate() && task->endDate()
                ? system.wallText(*task->startDate()) + QLatin1Char('-') + system.wallText(*task->endDate())
                : QStringLiteral("none");
            if (kept != expected)
                wrong << task->title() + QStringLiteral(" runs ") + kept;
        }
        EXPECT_EQ(document->project()->allTasks().size(), size_t(days.size()));
        EXPECT_TRUE(wrong.isEmpty()) << wrong.size() << " wrong, the first:\n" << wrong.mid(0, 20).join(QLatin1Char('\n')).toStdString();
    }
}

// Each task one level below the last: a deep outline opens whole, and one deeper than a plan can show
// is refused with a message naming the depth, before the model is touched.
TEST(MSPImportDepth, DeepOutlinesOpenAndTooDeepOnesAreRefused)
{
    auto chain = [](int levels) {
        QString tasks;
        for (int i = 1; i <= levels; ++i)
            tasks += QStringLiteral("<Task><UID>%1</UID><ID>%1</ID><Name>Level %1</Name><OutlineLevel>%1</OutlineLevel>"
                                    "<Duration>PT8H0M0S</Duration></Task>")
                         .arg(i);
        return projectFile(QStringLiteral("<Tasks>") + tasks + QStringLiteral("</Tasks>"));
    };
    {
        const auto document = importBytes(chain(200));
        const TaskProtocolMTG *deepest = document->project()->taskFromID(200);
        ASSERT_TRUE(deepest);
        int depth = 1;
        for (const TaskProtocolMTG *task = deepest; task->father() >= 0; task = document->project()->taskFromID(task->father()))
            ++depth;
        EXPECT_EQ(depth, 200);
    }
    QString error;
    std::shared_ptr<MSPProject> tree = MSPProject::fromXml(chain(1001), &error);
    ASSERT_TRUE(tree) << error.toStdString();
    VLDocument document;
    EXPECT_FALSE(tree->importInto(&document, nullptr, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("1000 levels"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("Level 1001"))) << error.toStdString();
}
