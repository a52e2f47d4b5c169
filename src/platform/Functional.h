#pragma once

#include "Date.h"

#include <QString>
#include <QVariantMap>

#include <functional>

// Class-level helpers shared by the views.
class Functional
{
public:
    // Runs the block once on the main thread after the delay (seconds); even at 0 not at once but at
    // the next turn of the event loop. May be called from any thread; nothing cancels it.
    static void executeAfterSpecifiedTime(double seconds, std::function<void()> event);

    // The same day's time snapped to a quarter hour (a minute past 45 in the last hour gives 23:59),
    // seconds dropped.
    static Date dateToNearest15Minutes(Date date);
    // The quarter-hour rule itself on minutes after midnight: minutes 0-7 of a quarter round down, 8-14
    // up. Nothing keeps the result in the day: 23:53 gives 1440, the end of the day.
    static int nearestQuarterHourMinutes(int minutesOfDay);

    // Ensures the "Documents" folder of the cloud container; there is no such container here, so
    // nothing is done.
    static void iCloudDictionaryCreate();
    // The cloud container's folder, or empty when the service is unavailable (always, here).
    static QString ubiquityContainerPath();

    // The name of the application icon from an information dictionary ("CFBundleIconName" ->
    // "CFBundlePrimaryIcon" -> last of "CFBundleIconFiles"), or empty when an entry is missing or of
    // another type.
    static QString iconNameFromInfo(const QVariantMap &info);
};
