#pragma once

#include "chart/axis/ChartAxis.h"

#include <algorithm>

namespace charttest {

// A plain linear axis over calendar time from an origin: enough to place bars where a test can
// compute them by hand.
class LinearTestAxis : public ChartAxis
{
public:
    LinearTestAxis(Date origin, double pixelsPerHour, double width)
        : m_origin(origin), m_pixelsPerHour(pixelsPerHour), m_width(width)
    {
    }
    double xForDate(Date date) const override { return date.timeIntervalSinceDate(m_origin) / 3600.0 * m_pixelsPerHour; }
    Date dateForX(double x) const override
    {
        return m_origin.addingTimeInterval(std::clamp(x, 0.0, m_width) / m_pixelsPerHour * 3600.0);
    }
    double pixelsPerWorkingHour() const override { return m_pixelsPerHour; }
    double canvasWidth() const override { return m_width; }
    void setPixelsPerHour(double value) { m_pixelsPerHour = value; }

private:
    Date m_origin;
    double m_pixelsPerHour;
    double m_width;
};

} // namespace charttest
