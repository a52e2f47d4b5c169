#pragma once

#include "msxml/MSPCalendarElements.h"
#include "msxml/MSPElement.h"
#include "msxml/MSPProject.h"
#include "worktime/VLCalendar.h"
#include "worktime/VLCalendarHost.h"

#include <QByteArrayView>
#include <QString>

namespace fuzzharness {

// The calendars of a Microsoft Project XML file made into calendars of a document, with a name for
// each working time left out, then written out again as the export does.
inline QString mspdi_calendar(QByteArrayView data)
{
    class Host : public VLCalendarHost
    {
    public:
        qint64 takeNextCalendarID() override { return m_next++; }

    private:
        qint64 m_next = 0;
    };

    constexpr qsizetype kMaxExported = 1000;
    const auto project = MSPMapping::readDocument<MSPProject>(data.toByteArray());
    if (!project || !project->pCalendars)
        return {};
    Host host;
    for (const std::shared_ptr<MSPCalendar> &element : project->pCalendars->pCalendar) {
        if (!element)
            continue;
        QString error;
        MSPCalendar::ReadNotes notes;
        const std::unique_ptr<VLCalendar> calendar = element->makeCalendar(&host, &error, &notes);
        if (!calendar) {
            if (error.isEmpty())
                return QStringLiteral("a refused calendar without a message");
            continue;
        }
        // The export steps through the time zone for every dated entry; for many thousands of them
        // that is slow but not wrong, and no longer about reading the file.
        if (calendar->restDays().size() + calendar->workDayExceptions().size() > kMaxExported)
            continue;
        const std::shared_ptr<MSPCalendar> exported = MSPCalendar::exportCalendar(*calendar);
        if (!exported)
            return QStringLiteral("an imported calendar cannot be exported");
        exported->nodeName = QStringLiteral("Calendar");
        if (MSPMapping::write(*exported).isEmpty())
            return QStringLiteral("an exported calendar cannot be written");
    }
    return {};
}

} // namespace fuzzharness
