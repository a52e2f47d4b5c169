/*
 * Small helpers with no state of their own: a delayed call on the main thread, rounding of times
 * to quarter hours, and lookups of a cloud folder and an icon name. The delayed call works out the
 * delay on the calling thread and, when that is not the application's thread, queues the start of
 * the timer there. The date rounding takes a date apart, applies the quarter-hour rule to its
 * minutes of the day and puts it together again.
 */
#include "Functional.h"

#include "DateLib.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMetaObject>
#include <QThread>
#include <QTimer>

#include <chrono>
#include <climits>
#include <cmath>

namespace {

void startTimer(std::chrono::milliseconds delay, std::function<void()> event)
{
    QCoreApplication *app = QCoreApplication::instance();
    // A precise timer, since a coarse one may fire some percent early and undo the rounding up of
    // the delay.
    QTimer::singleShot(delay, Qt::PreciseTimer, app, [event = std::move(event)] { event(); });
}

} // namespace

void Functional::executeAfterSpecifiedTime(double seconds, std::function<void()> event)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!event || !app)
        return;
    // Whole nanoseconds, truncated; rounded up to the timer's milliseconds so it never fires early.
    double nanoseconds = std::isfinite(seconds) && seconds > 0 ? std::trunc(seconds * 1e9) : 0.0;
    // The cap is the largest millisecond count an int holds. Negative, infinite and NaN delays all
    // become 0, while 0.0015 seconds becomes 1500000 nanoseconds, 1.5 milliseconds and, rounded
    // up, 2.
    const double maxNanoseconds = double(INT_MAX) * 1e6;
    if (nanoseconds > maxNanoseconds || std::isnan(seconds))
        nanoseconds = std::isnan(seconds) ? 0.0 : maxNanoseconds;
    const auto delay = std::chrono::milliseconds(static_cast<qint64>(std::ceil(nanoseconds / 1e6)));
    if (QThread::currentThread() == app->thread()) {
        startTimer(delay, std::move(event));
        return;
    }
    // Started on the main thread, so that the timer lives where the block must run.
    QMetaObject::invokeMethod(
        app, [delay, event = std::move(event)]() mutable { startTimer(delay, std::move(event)); },
        Qt::QueuedConnection);
}

int Functional::nearestQuarterHourMinutes(int minutesOfDay)
{
    // 607 minutes (10:07) leave 7 and give 600; 608 leave 8 and give 615.
    const int rest = minutesOfDay % 15;
    const int quarter = minutesOfDay - rest;
    return rest > 7 ? quarter + 15 : quarter;
}

Date Functional::dateToNearest15Minutes(Date date)
{
    DateComponents components = DateLib::components(date);
    const int hour = components.hour;
    const int minute = components.minute;
    // Callers here want a time of the same day, so the last quarter stops short of midnight.
    if (minute > 45 && hour == 23) {
        components.minute = 59;
    } else {
        const int rounded = nearestQuarterHourMinutes(hour * 60 + minute);
        // The hour stays as it was, so the minute can come out as 60: 10:53 is 653, rounds to 660,
        // and 660 - 600 leaves 60, which relies on dateFromComponents carrying it into the hour.
        components.minute = rounded - hour * 60;
    }
    components.second = 0;
    components.nanosecond = 0;
    components.weekday = DateComponents::kUndefined;
    return DateLib::dateFromComponents(components);
}

QString Functional::ubiquityContainerPath()
{
    return {};
}

void Functional::iCloudDictionaryCreate()
{
    const QString container = ubiquityContainerPath();
    if (container.isEmpty())
        return;
    const QString documents = QDir(container).filePath(QStringLiteral("Documents"));
    if (QFileInfo::exists(documents))
        return;
    QDir().mkpath(documents);
}

QString Functional::iconNameFromInfo(const QVariantMap &info)
{
    const QVariant iconName = info.value(QStringLiteral("CFBundleIconName"));
    if (iconName.typeId() != QMetaType::QVariantMap)
        return {};
    const QVariant primary = iconName.toMap().value(QStringLiteral("CFBundlePrimaryIcon"));
    if (primary.typeId() != QMetaType::QVariantMap)
        return {};
    const QVariant files = primary.toMap().value(QStringLiteral("CFBundleIconFiles"));
    QStringList names;
    if (files.typeId() == QMetaType::QStringList) {
        names = files.toStringList();
    } else if (files.typeId() == QMetaType::QVariantList) {
        for (const QVariant &name : files.toList()) {
            // One entry that is not a string voids the whole list, even if the last one is a
            // string.
            if (name.typeId() != QMetaType::QString)
                return {};
            names.append(name.toString());
        }
    } else {
        return {};
    }
    return names.isEmpty() ? QString() : names.constLast();
}
