#pragma once

#include "Date.h"
#include "ZoneOffsets.h"

#include <QByteArray>
#include <QTimeZone>

#include <memory>

// Instants written under one zone moved to the same wall-clock time (date and time of day) in the date
// library's zone. A plan keeps the dates and times it was made with wherever it is opened: its working
// hours are times of day on the local clock, as exchange files keep them.
class WallClockMove
{
public:
    // Nothing when the zone is empty, unknown here, or the library's own: then no instant moves.
    static std::shared_ptr<WallClockMove> fromZone(const QByteArray &writtenIn);

    explicit WallClockMove(const QTimeZone &writtenIn);
    Date operator()(Date date);

private:
    QTimeZone m_zone;
    ZoneOffsets m_offsets;
};
