/*
 * Turns a fixed table of image names into pixmaps painted with QPainter, so the pictures take
 * their colours from named colours at the moment they are drawn. A name is looked up in the table,
 * and the entry found there selects a drawing, a natural size and the checked and inactive states.
 * The drawing works in logical units on a canvas with twice as many pixels each way, and the
 * result is handed back as a pixmap. Nothing is cached, so each request paints afresh. Asking for
 * a size uses the same lookup without painting, which keeps layout and picture in agreement.
 */
#include "ui/controls/AppImages.h"

#include <QPainter>
#include <QPainterPath>

#include "ui/controls/ControlPainting.h"

namespace {

using ControlPainting::namedColor;

// One drawing can serve several names: "icon_calendar" and "CalendarsCalendar" both lead to
// CalendarPage. A new value needs its own case in draw(), otherwise its image stays transparent.
enum class Shape {
    ChevronDown, ChevronUp, ChevronLeft, ChevronRight, Calendar, CheckBox, Radio, Magnifier, Select,
    // the pictures of the calendar buttons and of the calendars window's add menu
    Clock, CalendarPage, Person
};

struct ImageEntry
{
    // Compared as Latin-1, exactly and with regard to case; the first matching entry wins, so
    // names must stay unique.
    const char *name;
    Shape shape;
    // Logical units, not pixels. Several drawings use fixed coordinates made for the size given in
    // the table, so changing a size alone does not scale them.
    QSize size;
    // Read only by the check box and radio drawings; the other shapes ignore it.
    bool checked;
    bool inactive;
};

// Data as data: every image the controls ask for, its drawing and natural size.
constexpr ImageEntry kImages[] = {
    {"dropdown_down", Shape::ChevronDown, {8, 5}, false, false},
    {"dropdown_up", Shape::ChevronUp, {8, 5}, false, false},
    {"dropdown_down_inactive", Shape::ChevronDown, {8, 5}, false, true},
    {"dropdown_up_inactive", Shape::ChevronUp, {8, 5}, false, true},
    {"popover_unfold", Shape::ChevronDown, {10, 6}, false, false},
    {"CalendarUp", Shape::ChevronRight, {7, 12}, false, false},
    {"CalendarDown", Shape::ChevronLeft, {7, 12}, false, false},
    {"icon_set_date_active", Shape::Calendar, {14, 12}, false, false},
    {"icon_set_date_inactive", Shape::Calendar, {14, 12}, false, true},
    {"checkbox", Shape::CheckBox, {14, 14}, false, false},
    {"checkbox_checked", Shape::CheckBox, {14, 14}, true, false},
    {"checkbox_11", Shape::CheckBox, {14, 14}, false, false},
    {"checkbox_checked_11", Shape::CheckBox, {14, 14}, true, false},
    {"checkbox_inactive", Shape::CheckBox, {14, 14}, false, true},
    {"checkbox_checked_inactive", Shape::CheckBox, {14, 14}, true, true},
    {"checkboxFalse", Shape::CheckBox, {14, 14}, false, false},
    {"checkboxTrue", Shape::CheckBox, {14, 14}, true, false},
    {"radiobutton", Shape::Radio, {14, 14}, false, false},
    {"radiobutton_checked", Shape::Radio, {14, 14}, true, false},
    {"radiobutton_11", Shape::Radio, {14, 14}, false, false},
    {"radiobutton_checked_11", Shape::Radio, {14, 14}, true, false},
    {"radiobutton_inactive", Shape::Radio, {14, 14}, false, true},
    {"radiobutton_checked_inactive", Shape::Radio, {14, 14}, true, true},
    {"Icon - Search", Shape::Magnifier, {12, 12}, false, false},
    {"select", Shape::Select, {10, 10}, false, false},
    {"icon_working_hours", Shape::Clock, {16, 16}, false, false},
    {"icon_working_hours_inactive", Shape::Clock, {16, 16}, false, true},
    {"icon_calendar", Shape::CalendarPage, {16, 16}, false, false},
    {"icon_calendar_inactive", Shape::CalendarPage, {16, 16}, false, true},
    {"CalendarsCalendar", Shape::CalendarPage, {16, 16}, false, false},
    {"CalendarsResource", Shape::Person, {16, 16}, false, false},
};

// A linear search through the table; the pointer refers to static data and stays valid for the
// whole run. Null means the name is unknown, and both public methods test for it.
const ImageEntry *find(const QString &name)
{
    for (const ImageEntry &entry : kImages)
        if (name == QLatin1String(entry.name))
            return &entry;
    return nullptr;
}

// Strokes an open three-point line with the pen the caller has set. For 8 by 5 pointing down the
// points are (0.5, 0.5), (4, 4.5) and (7.5, 0.5); y grows downwards, so the middle point is the
// tip.
void drawChevron(QPainter &p, const QSizeF &size, bool down)
{
    QPainterPath path;
    const qreal w = size.width();
    const qreal h = size.height();
    if (down) {
        path.moveTo(0.5, 0.5);
        path.lineTo(w / 2, h - 0.5);
        path.lineTo(w - 0.5, 0.5);
    } else {
        path.moveTo(0.5, h - 0.5);
        path.lineTo(w / 2, 0.5);
        path.lineTo(w - 0.5, h - 0.5);
    }
    // Without this a brush left on the painter would fill the open path as a triangle.
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
}

// The same line turned on its side. For 7 by 12 pointing right it runs (0.5, 0.5), (6.5, 6), (0.5,
// 11.5); pointing left mirrors the x values.
void drawSideChevron(QPainter &p, const QSizeF &size, bool right)
{
    const qreal w = size.width();
    const qreal h = size.height();
    QPainterPath path;
    path.moveTo(right ? 0.5 : w - 0.5, 0.5);
    path.lineTo(right ? w - 0.5 : 0.5, h / 2);
    path.lineTo(right ? 0.5 : w - 0.5, h - 0.5);
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
}

// Paints one entry from the origin in logical units. The colours and a default round pen are set
// up first; the chevrons rely on that pen, while the other shapes set their own.
void draw(QPainter &p, const ImageEntry &entry)
{
    const QColor ink = namedColor(entry.inactive ? "ControlViewType1FontDisableColor" : "ControlViewType1FontColor");
    // An inactive entry uses the same colour for ink and accent, so a two-coloured picture such as
    // the clock turns uniform.
    const QColor accent = namedColor(entry.inactive ? "ControlViewType1FontDisableColor"
                                                    : "ControlViewType2FontSelectColor");
    const QColor fill = namedColor("ControlViewType1FillColor");
    const QColor border = namedColor(entry.inactive ? "ControlViewType1BorderDisableColor"
                                                    : "ControlViewType1BorderColor");
    const QSizeF size = entry.size;
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(ink, 1.3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    switch (entry.shape) {
    case Shape::ChevronDown:
        drawChevron(p, size, true);
        break;
    case Shape::ChevronUp:
        drawChevron(p, size, false);
        break;
    case Shape::ChevronLeft:
    case Shape::ChevronRight:
        drawSideChevron(p, size, entry.shape == Shape::ChevronRight);
        break;
    case Shape::Calendar: {
        // For 14 by 12 the body is 13 by 10 starting at (0.5, 1.5). The half-unit offset lets the
        // one-unit outline cover whole units instead of straddling two.
        const QRectF body(0.5, 1.5, size.width() - 1, size.height() - 2);
        p.setPen(QPen(ink, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(body, 1.5, 1.5);
        p.fillRect(QRectF(body.left(), body.top(), body.width(), 2.5), ink);
        // Six day marks, with columns at x 3, 6 and 9 and rows at y 6 and 8.5. The last one ends
        // at (10.6, 9.9), inside the body.
        for (int row = 0; row < 2; ++row)
            for (int column = 0; column < 3; ++column)
                p.fillRect(QRectF(3 + column * 3, 6 + row * 2.5, 1.6, 1.4), ink);
        break;
    }
    case Shape::CheckBox: {
        const QRectF box(0.5, 0.5, size.width() - 1, size.height() - 1);
        // When checked, outline and fill share the accent, so the box reads as one solid block
        // behind the white tick.
        p.setPen(QPen(entry.checked ? accent : border, 1));
        p.setBrush(entry.checked ? accent : fill);
        p.drawRoundedRect(box, 3, 3);
        if (entry.checked) {
            QPainterPath tick;
            tick.moveTo(3.5, 7.2);
            tick.lineTo(6, 9.8);
            tick.lineTo(10.5, 4.2);
            p.setPen(QPen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.setBrush(Qt::NoBrush);
            p.drawPath(tick);
        }
        break;
    }
    case Shape::Radio: {
        const QRectF circle(0.5, 0.5, size.width() - 1, size.height() - 1);
        p.setPen(QPen(entry.checked ? accent : border, 1));
        p.setBrush(entry.checked ? accent : fill);
        p.drawEllipse(circle);
        if (entry.checked) {
            // The outline pen must go, or the dot of radius 2.5 would gain a ring in the accent
            // colour.
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::white);
            p.drawEllipse(circle.center(), 2.5, 2.5);
        }
        break;
    }
    case Shape::Magnifier:
        p.setPen(QPen(ink, 1.3));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(1, 1, 7, 7));
        // The lens has its centre at (4.5, 4.5) and radius 3.5, so its edge meets the diagonal
        // near (7, 7), where the handle starts.
        p.drawLine(QPointF(7, 7), QPointF(11, 11));
        break;
    case Shape::Clock: {
        // A dial with its hands at ten past ten, in the accent colour while active.
        const QRectF dial(1, 1, size.width() - 2, size.height() - 2);
        p.setPen(QPen(accent, 1.4));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(dial);
        p.setPen(QPen(ink, 1.4, Qt::SolidLine, Qt::RoundCap));
        const QPointF centre = dial.center();
        // In a 16 by 16 picture the centre is (8, 8), and the two hands end at (8, 3.5) and (11.2,
        // 9.8).
        p.drawLine(centre, centre + QPointF(0, -4.5));
        p.drawLine(centre, centre + QPointF(3.2, 1.8));
        break;
    }
    case Shape::CalendarPage: {
        // A page with a coloured band on top, two rings and a grid of days.
        const QRectF page(1, 2.5, size.width() - 2, size.height() - 3.5);
        p.setPen(QPen(ink, 1.1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(page, 2, 2);
        QPainterPath band;
        band.addRoundedRect(QRectF(page.left(), page.top(), page.width(), 4), 2, 2);
        band.addRect(QRectF(page.left(), page.top() + 2, page.width(), 2));
        p.fillPath(band.simplified(), accent);
        p.setPen(QPen(ink, 1.4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(5, 1), QPointF(5, 4));
        p.drawLine(QPointF(size.width() - 5, 1), QPointF(size.width() - 5, 4));
        for (int row = 0; row < 2; ++row)
            for (int column = 0; column < 3; ++column)
                p.fillRect(QRectF(3.5 + column * 3.5, 8.5 + row * 3, 2, 1.8), ink);
        break;
    }
    case Shape::Person: {
        // Head and shoulders.
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawEllipse(QRectF(5, 1.5, 6, 6));
        QPainterPath body;
        body.moveTo(2, size.height() - 1);
        // Both control points lie at y 9, but the curve only rises to 10.5 at its middle when the
        // height is 16, which leaves a gap below the head, whose lower edge is at 7.5.
        body.cubicTo(2, 9, 14, 9, 14, size.height() - 1);
        body.closeSubpath();
        p.drawPath(body);
        break;
    }
    case Shape::Select: {
        QPainterPath arrow;
        // A filled triangle with its tip on the left, at (1, 5) for 10 by 10, because the colour
        // grid places it to the right of a cell.
        arrow.moveTo(size.width() - 1, 1);
        arrow.lineTo(1, size.height() / 2);
        arrow.lineTo(size.width() - 1, size.height() - 1);
        arrow.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawPath(arrow);
        break;
    }
    }
}

} // namespace

QPixmap AppImages::image(const QString &name)
{
    const ImageEntry *entry = find(name);
    if (!entry)
        return QPixmap();
    // Twice the natural size in pixels: a 14 by 14 check box is painted on 28 by 28. With the
    // ratio of 2 set below, the painter still counts in 14 units and deviceIndependentSize() gives
    // 14 by 14.
    QImage picture(entry->size * 2, QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(2.0);
    // A new QImage has undefined contents, so it must be cleared before shapes that leave parts
    // uncovered are painted.
    picture.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the image is converted.
        QPainter painter(&picture);
        draw(painter, *entry);
    }
    return QPixmap::fromImage(picture);
}

QSize AppImages::size(const QString &name)
{
    const ImageEntry *entry = find(name);
    return entry ? entry->size : QSize();
}
