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
