/*
 * Turns picture names into pixmaps and icons. A name is first looked for among the resources under
 * :/images; failing that, kPictures gives a glyph and an ink, and the glyph is drawn with strokes
 * and fills on a transparent pixmap at the wanted pixel ratio. The ink is looked up in AppColors
 * at each drawing and nothing is cached here, so a pixmap keeps the colours of the moment it was
 * made. The application icon goes another way: it is built from image files, whose resources must
 * be registered first.
 */
#include "app/startup/ShellImages.h"

#include "appearance/AppColors.h"

#include <QFile>
#include <QGuiApplication>
#include <QLineF>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <cmath>

// The shell's resources live in a static library: they are registered by hand, once.
static void registerShellResources()
{
    // A local static runs its initialiser on the first call only, so later calls cost nothing. The
    // function stands outside the namespace because Q_INIT_RESOURCE declares a symbol that would
    // otherwise be sought inside it and not link.
    static const bool registered = [] {
        Q_INIT_RESOURCE(app);
        return true;
    }();
    Q_UNUSED(registered);
}

namespace shellimages {
namespace {

// A new value needs a case in drawGlyph, which has no default and would leave the pixmap empty,
// and a row in kPictures, without which no name leads to it.
enum class Glyph {
    // inspector tabs
    Project, View, Resources, Task, Notes, Default,
    // toolbar and touch strip
    AddTask, AddMilestone, AddGroup, Group, Ungroup, Connect, Disconnect, Undo, Redo, Gantt, Network, Person,
    SetBaseline, Baseline, CriticalPath, CriticalPathOn, Inspectors, InspectorsOn, MoveUp, MoveDown, MoveLeft,
    MoveRight, Reports, Expand, Collapse, ColorBar, Assignment, Calendar
};

// Which palette colour the glyph is drawn in.
enum class Ink { Normal, Inactive, Selected, TabInactive, TabActive };

// One row ties a name to a shape and a colour role; the same shape may serve several names and
// inks, as with the two Disconnect rows.
struct Picture
{
    const char *name;
    Glyph glyph;
    Ink ink;
};

// pictureNamed searches from the top and takes the first match, so a name must stand here once: a
// second row of the same name would not be reached.
constexpr Picture kPictures[] = {
    // Inspector tab icons: unselected ("_inactive") and selected ("_active") forms of each glyph.
    {"inspector_project_inactive", Glyph::Project, Ink::TabInactive},
    {"inspector_project_active", Glyph::Project, Ink::TabActive},
    {"inspector_view_inactive", Glyph::View, Ink::TabInactive},
    {"inspector_view_active", Glyph::View, Ink::TabActive},
    {"inspector_resources_inactive", Glyph::Resources, Ink::TabInactive},
    {"inspector_resources_active", Glyph::Resources, Ink::TabActive},
    {"inspector_task_inactive", Glyph::Task, Ink::TabInactive},
    {"inspector_task_active", Glyph::Task, Ink::TabActive},
    {"inspector_notes_inactive", Glyph::Notes, Ink::TabInactive},
    {"inspector_notes_active", Glyph::Notes, Ink::TabActive},
    {"tabBarItem_DEFAULT", Glyph::Default, Ink::TabInactive},
    {"tabBarItemSelect_DEFAULT", Glyph::Default, Ink::TabActive},
    // The toolbar.
    {"toolbar_add", Glyph::AddTask, Ink::Normal},
    {"Group", Glyph::Group, Ink::Normal},
    {"Ungroup", Glyph::Ungroup, Ink::Normal},
    {"toolbar_connect", Glyph::Connect, Ink::Normal},
    {"Disconnect_active", Glyph::Disconnect, Ink::Normal},
    {"Disconnect_inactive", Glyph::Disconnect, Ink::Inactive},
    {"toolbar_undo", Glyph::Undo, Ink::Normal},
    {"toolbar_redo", Glyph::Redo, Ink::Normal},
    {"tb_gantt", Glyph::Gantt, Ink::Normal},
    {"tb_gantt_selected", Glyph::Gantt, Ink::Selected},
    {"tb_network", Glyph::Network, Ink::Normal},
    {"tb_network_selected", Glyph::Network, Ink::Selected},
    {"toolbar_resources", Glyph::Person, Ink::Normal},
    {"toolbar_set_baseline", Glyph::SetBaseline, Ink::Normal},
    {"toolbar_baseline", Glyph::Baseline, Ink::Normal},
    {"toolbar_critical_path", Glyph::CriticalPath, Ink::Normal},
    {"toolbar_critical_path_on", Glyph::CriticalPathOn, Ink::Normal},
    {"toolbar_inspectors", Glyph::Inspectors, Ink::Normal},
    {"toolbar_calendar", Glyph::Calendar, Ink::Normal},
    {"toolbar_inspectors_on", Glyph::InspectorsOn, Ink::Normal},
    // The touch strip.
    {"tb_add_task", Glyph::AddTask, Ink::Normal},
    {"tb_add_milestone", Glyph::AddMilestone, Ink::Normal},
    {"tb_add_group", Glyph::AddGroup, Ink::Normal},
    {"tb_group", Glyph::Group, Ink::Normal},
    {"tb_ungroup", Glyph::Ungroup, Ink::Normal},
    {"tb_move_up", Glyph::MoveUp, Ink::Normal},
    {"tb_move_down", Glyph::MoveDown, Ink::Normal},
    {"tb_move_left", Glyph::MoveLeft, Ink::Normal},
    {"tb_move_right", Glyph::MoveRight, Ink::Normal},
    {"tb_set_baseline", Glyph::SetBaseline, Ink::Normal},
    {"tb_reports", Glyph::Reports, Ink::Normal},
    {"tb_inspectors", Glyph::Inspectors, Ink::Normal},
    {"tb_expand", Glyph::Expand, Ink::Normal},
    {"tb_collapse", Glyph::Collapse, Ink::Normal},
    {"tb_colorbar", Glyph::ColorBar, Ink::Normal},
    {"tb_assignment", Glyph::Assignment, Ink::Normal},
};

const Picture *pictureNamed(QString name)
{
    // The newer-generation variants ("_11") look the same here.
    if (name.endsWith(QLatin1String("_11")))
        name.chop(3);
    // The whole name must match, case included: "tb_gantt_11" has become "tb_gantt" by now and
    // finds its row, while "TB_Gantt" finds none and gives null.
    for (const Picture &picture : kPictures) {
        if (name == QLatin1String(picture.name))
            return &picture;
    }
    return nullptr;
}

QColor inkColour(Ink ink)
{
    switch (ink) {
    case Ink::Normal: return AppColors::color(QStringLiteral("ControlViewType2FontColor")).toQColor();
    case Ink::Inactive: return AppColors::color(QStringLiteral("ControlViewType2FontDisableColor")).toQColor();
    case Ink::Selected: return AppColors::color(QStringLiteral("ControlViewType2FontSelectColor")).toQColor();
    case Ink::TabInactive: return AppColors::color(QStringLiteral("InspectorBarHeaderFontColor")).toQColor();
    case Ink::TabActive: return AppColors::color(QStringLiteral("InspectorBarHeaderSelectFontColor")).toQColor();
    }
    // Reached only by a value outside the enum; the colour returned is then an invalid one.
    return {};
}

// Drawing on the 20 x 20 grid, in the painter's pen colour.
class Pen
{
public:
    // The ink is copied once, here. Strokes follow whatever pen the painter has at the time, but
    // fills keep this copy even if the painter's pen is changed later; CriticalPathOn relies on
    // the difference.
    explicit Pen(QPainter &painter) : m_painter(painter), m_ink(painter.pen().color()) {}

    QColor ink() const { return m_ink; }

    void line(QPointF from, QPointF to) const { m_painter.drawLine(from, to); }
    void path(const QPainterPath &path) const { m_painter.drawPath(path); }
    // A closed outline through the corners, stroked.
    void outline(std::initializer_list<QPointF> corners) const
    {
        QPainterPath shape;
        // addPolygon leaves the path open, so closing it draws the last edge and joins it to the
        // first corner instead of leaving two loose ends.
        shape.addPolygon(QPolygonF(QList<QPointF>(corners)));
        shape.closeSubpath();
        m_painter.drawPath(shape);
    }

    // A task bar, filled.
    void bar(const QRectF &rect) const
    {
        QPainterPath shape;
        shape.addRoundedRect(rect, 1.2, 1.2);
        // Filled without a stroke, so the bar covers exactly the rectangle given.
        m_painter.fillPath(shape, m_ink);
    }

    // Stroked along the rectangle's edge, so half the pen's width falls outside it: with a pen of
    // 1.5, a bar from x 5.5 to 17.5 reaches from 4.75 to 18.25. It therefore needs more room than
    // bar() for the same rectangle.
    void outlinedBar(const QRectF &rect) const { m_painter.drawRoundedRect(rect, 1.2, 1.2); }

    // A group's summary bar: a thin bar whose ends point down.
    void summary(double left, double right, double top) const
    {
        // The bar is 2.5 thick and each end drops 2.5 further. For summary(2, 18, 3) the body lies
        // between y 3 and 5.5, the points reach y 8, and the lower edge runs from x 15.5 back to
        // 4.5. The width must exceed 5, or the two slanted ends would cross.
        QPainterPath shape;
        shape.moveTo(left, top);
        shape.lineTo(right, top);
        shape.lineTo(right, top + 5.0);
        shape.lineTo(right - 2.5, top + 2.5);
        shape.lineTo(left + 2.5, top + 2.5);
        shape.lineTo(left, top + 5.0);
        shape.closeSubpath();
        m_painter.fillPath(shape, m_ink);
    }

    void diamond(QPointF centre, double radius) const
    {
        // The radius runs from the centre to each corner, not to the sides: centre (7, 13) with
        // radius 4.5 spans x 2.5 to 11.5 and y 8.5 to 17.5.
        QPainterPath shape;
        shape.moveTo(centre.x(), centre.y() - radius);
        shape.lineTo(centre.x() + radius, centre.y());
        shape.lineTo(centre.x(), centre.y() + radius);
        shape.lineTo(centre.x() - radius, centre.y());
        shape.closeSubpath();
        m_painter.fillPath(shape, m_ink);
    }

    void plus(QPointF centre, double radius = 3.5) const
    {
        line({centre.x() - radius, centre.y()}, {centre.x() + radius, centre.y()});
        line({centre.x(), centre.y() - radius}, {centre.x(), centre.y() + radius});
    }

    // A stroke ending in an open arrow head.
    void arrow(QPointF from, QPointF to, double head = 3.5) const
    {
        line(from, to);
        // The line is taken backwards, from the tip to the start, because arrowHead wants the
        // direction the wings open to. An arrow pointing straight down gives 90 degrees, which is
        // up.
        arrowHead(to, QLineF(to, from).angle(), head);
    }

    // Two strokes at the tip, opening towards `backAngle` (degrees, counter-clockwise).
    void arrowHead(QPointF tip, double backAngle, double head = 3.5) const
    {
        for (double side : {-40.0, 40.0}) {
            // fromPolar starts its line at the origin, so its end point is an offset to add to the
            // tip. For a tip at (14.5, 12) and a back angle of 90, the wings point to 50 and 130
            // degrees and end near (16.75, 9.32) and (12.25, 9.32).
            QLineF wing = QLineF::fromPolar(head, backAngle + side);
            line(tip, tip + wing.p2());
        }
    }

    void circle(QPointF centre, double radius, bool filled) const
    {
        // The filled disc has exactly this radius, while the stroked ring reaches half a pen's
        // width beyond it.
        if (filled) {
            QPainterPath shape;
            shape.addEllipse(centre, radius, radius);
            m_painter.fillPath(shape, m_ink);
        } else {
            m_painter.drawEllipse(centre, radius, radius);
        }
    }

    void person(QPointF head, double size) const
    {
        circle(head, size * 0.3, false);
        QPainterPath shoulders;
        // The shoulders are the upper half of an ellipse set below the head. For head (10, 6) and
        // size 10, the head's radius is 3 and the ellipse fills x 4 to 16 and y 11 to 22, so the
        // flat base lies at y 16.5.
        const QRectF round(head.x() - size * 0.6, head.y() + size * 0.5, size * 1.2, size * 1.1);
        shoulders.moveTo(round.left(), round.center().y());
        // Qt counts angles counter-clockwise, so a sweep of -180 from the left end passes over the
        // top to the right end; +180 would draw the lower half.
        shoulders.arcTo(round, 180.0, -180.0);
        shoulders.closeSubpath();
        path(shoulders);
    }

    void chevron(QPointF left, QPointF tip, QPointF right) const
    {
        // Left open on purpose of the shape: closing it would turn the chevron into a triangle.
        QPainterPath shape;
        shape.moveTo(left);
        shape.lineTo(tip);
        shape.lineTo(right);
        path(shape);
    }

private:
    QPainter &m_painter;
    QColor m_ink;
};

void drawGlyph(QPainter &painter, Glyph glyph)
{
    // Made after the caller has set the painter's pen, since it takes its ink from there. Cases
    // that call the painter directly use the same pen for strokes and pen.ink() for fills.
    const Pen pen(painter);
    switch (glyph) {
    case Glyph::Project: // a folder
        painter.drawRoundedRect(QRectF(2.5, 5.5, 15, 11), 1.5, 1.5);
        pen.line({2.5, 8.5}, {17.5, 8.5});
        pen.line({3.5, 5.5}, {5.5, 3.5});
        pen.line({5.5, 3.5}, {8.5, 3.5});
        pen.line({8.5, 3.5}, {10.5, 5.5});
        break;
    case Glyph::View: // a chart with three bars
        painter.drawRect(QRectF(2.5, 3.5, 15, 13));
        pen.line({5, 7.5}, {10, 7.5});
        pen.line({8, 10.5}, {14, 10.5});
        pen.line({11, 13.5}, {15, 13.5});
        break;
    case Glyph::Resources: // a person
        painter.drawEllipse(QPointF(10, 6.5), 3, 3);
        // drawArc counts in sixteenths of a degree, unlike arcTo in a path, hence the factor 16.
        // Half a turn from 0 gives the upper half of the ellipse, y 11.5 to 16.
        painter.drawArc(QRectF(4.5, 11.5, 11, 9), 0, 180 * 16);
        break;
    case Glyph::Task: // a bar with its completion
        painter.drawRoundedRect(QRectF(2.5, 6.5, 15, 7), 2, 2);
        painter.fillRect(QRectF(3, 7, 7, 6), pen.ink());
        break;
    case Glyph::Notes: // a page with lines
        painter.drawRect(QRectF(4.5, 2.5, 11, 15));
        for (double y : {6.5, 9.5, 12.5})
            pen.line({6.5, y}, {13.5, y});
        break;
    case Glyph::Default:
        painter.drawEllipse(QPointF(10, 10), 6, 6);
        break;

    case Glyph::AddTask:
        pen.bar(QRectF(2, 11.5, 11, 5));
        pen.plus({14.5, 5.5});
        break;
    case Glyph::AddMilestone:
        pen.diamond({7, 13}, 4.5);
        pen.plus({14.5, 5.5});
        break;
    case Glyph::AddGroup:
        pen.summary(2, 13, 10.5);
        pen.plus({14.5, 5.5});
        break;
    case Glyph::Group: // a summary bar over its two indented tasks
        pen.summary(2, 18, 3);
        pen.bar(QRectF(5, 9.5, 8, 3.5));
        pen.bar(QRectF(9, 14.5, 9, 3.5));
        break;
    case Glyph::Ungroup: // the summary broken open, the tasks back at the left
        pen.outlinedBar(QRectF(2.5, 3.5, 5.5, 2.5));
        pen.outlinedBar(QRectF(12, 3.5, 5.5, 2.5));
        pen.bar(QRectF(2, 9.5, 8, 3.5));
        pen.bar(QRectF(6, 14.5, 9, 3.5));
        break;
    case Glyph::Connect: // finish to start
        pen.bar(QRectF(2, 2.5, 9, 4));
        pen.bar(QRectF(9, 13.5, 9, 4));
        pen.line({11, 4.5}, {14.5, 4.5});
        // The arrow stops at y 12, short of the second bar's top at 13.5, so that the round end of
        // the stroke does not run into the bar.
        pen.arrow({14.5, 4.5}, {14.5, 12});
        break;
    case Glyph::Disconnect: // the link cut through
        pen.bar(QRectF(2, 2.5, 9, 4));
        pen.bar(QRectF(9, 13.5, 9, 4));
        pen.line({11, 4.5}, {14.5, 4.5});
        // The downward link is drawn in two pieces with a gap from y 6.8 to 9.7. The slanting cut
        // crosses x 14.5 at y 8.25, the middle of that gap.
        pen.line({14.5, 4.5}, {14.5, 6.8});
        pen.arrow({14.5, 9.7}, {14.5, 12});
        pen.line({11.5, 9.4}, {17.5, 7.1});
        break;
    case Glyph::Undo:
    case Glyph::Redo: {
        QPainterPath hook;
        hook.moveTo(4, 7.5);
        hook.lineTo(12, 7.5);
        // From the top of the circle, a sweep of -180 goes clockwise through the right side to the
        // bottom at (12, 15.5), where the lower stroke takes over.
        hook.arcTo(QRectF(8, 7.5, 8, 8), 90, -180);
        hook.lineTo(7, 15.5);
        if (glyph == Glyph::Redo)
            hook = QTransform(-1, 0, 0, 1, 20, 0).map(hook);
        // Redo is the same hook mirrored about x 10: the transform maps x to 20 - x, so the tip at
        // 4 moves to 16. The arrow head is added after the mirroring, which is why its tip and
        // opening angle are chosen separately below.
        pen.path(hook);
        const bool undo = glyph == Glyph::Undo;
        pen.arrowHead(undo ? QPointF(4, 7.5) : QPointF(16, 7.5), undo ? 0.0 : 180.0);
        break;
    }
    case Glyph::Gantt:
        pen.bar(QRectF(2, 3, 8, 3.5));
        pen.bar(QRectF(6, 8.25, 8, 3.5));
        pen.bar(QRectF(10, 13.5, 8, 3.5));
        break;
    case Glyph::Network:
        painter.drawRoundedRect(QRectF(1.5, 2.5, 6, 5), 1, 1);
        painter.drawRoundedRect(QRectF(12.5, 2.5, 6, 5), 1, 1);
        painter.drawRoundedRect(QRectF(12.5, 12.5, 6, 5), 1, 1);
        pen.line({7.5, 5}, {12.5, 5});
        pen.line({4.5, 7.5}, {4.5, 15});
        pen.line({4.5, 15}, {12.5, 15});
        break;
    case Glyph::Person:
        pen.person({10, 6}, 10);
        break;
    case Glyph::SetBaseline: // the plan copied down into a baseline
        pen.bar(QRectF(2, 3, 11, 4.5));
        pen.bar(QRectF(2, 14, 11, 2.5));
        pen.arrow({16.5, 3}, {16.5, 16});
        break;
    case Glyph::Baseline: // a bar over its baseline
        pen.bar(QRectF(2, 4, 12, 4.5));
        pen.outlinedBar(QRectF(5.5, 11.5, 12, 3));
        break;
    case Glyph::CriticalPath:
    case Glyph::CriticalPathOn: {
        const QPointF nodes[] = {{3.5, 15.5}, {10, 5}, {16.5, 13}};
        if (glyph == Glyph::CriticalPathOn) {
            QPen critical = painter.pen();
            critical.setColor(AppColors::CriticalPathColor().toQColor());
            critical.setWidthF(critical.widthF() + 0.4);
            // Only the strokes change colour, whichever ink was asked for: the nodes are filled
            // with the ink that Pen copied earlier. The nodes are drawn last so that they cover
            // the ends of the strokes.
            painter.setPen(critical);
        }
        pen.line(nodes[0], nodes[1]);
        pen.line(nodes[1], nodes[2]);
        for (const QPointF &node : nodes)
            pen.circle(node, 2.2, true);
        break;
    }
    case Glyph::Inspectors:
    case Glyph::InspectorsOn:
        if (glyph == Glyph::InspectorsOn)
            painter.fillRect(QRectF(12.5, 3.5, 5, 13), pen.ink());
        // The outline goes over the filled panel, so the frame and the divider stay whole along
        // its edge.
        painter.drawRoundedRect(QRectF(2.5, 3.5, 15, 13), 1.5, 1.5);
        pen.line({12.5, 3.5}, {12.5, 16.5});
        // The two short marks have the ink of the filled panel and could not be seen on it, so
        // only the unfilled form has them.
        if (glyph == Glyph::Inspectors) {
            pen.line({14.5, 7}, {15.5, 7});
            pen.line({14.5, 10}, {15.5, 10});
        }
        break;
    case Glyph::MoveUp:
    case Glyph::MoveDown: {
        pen.bar(QRectF(2, 8, 9, 4));
        const bool up = glyph == Glyph::MoveUp;
        // Both directions use the same stroke with its ends swapped: up runs from y 16.5 to 3.5,
        // down from 3.5 to 16.5.
        pen.arrow({15.5, up ? 16.5 : 3.5}, {15.5, up ? 3.5 : 16.5});
        break;
    }
    case Glyph::MoveLeft: // outdent
        pen.arrow({16, 5.5}, {3.5, 5.5});
        pen.bar(QRectF(2, 12, 11, 4));
        break;
    case Glyph::MoveRight: // indent
        pen.arrow({4, 5.5}, {16.5, 5.5});
        pen.bar(QRectF(7, 12, 11, 4));
        break;
    case Glyph::Calendar: { // a page with two rings and a grid of days
        pen.outline({{3, 4.5}, {17, 4.5}, {17, 17}, {3, 17}});
        pen.line({3, 8}, {17, 8});
        pen.line({6.5, 2.5}, {6.5, 6});
        pen.line({13.5, 2.5}, {13.5, 6});
        // Two rows of three squares, each 2 wide with 1.5 between: they start at x 5.5, 9 and 12.5
        // and at y 10 and 13.5, which centres the grid on x 10.
        for (int row = 0; row < 2; ++row)
            for (int column = 0; column < 3; ++column)
                painter.fillRect(QRectF(5.5 + column * 3.5, 10 + row * 3.5, 2, 2), pen.ink());
        break;
    }
    case Glyph::Reports: {
        pen.outline({{4.5, 2.5}, {12, 2.5}, {15.5, 6}, {15.5, 17.5}, {4.5, 17.5}});
        pen.line({12, 2.5}, {12, 6});
        pen.line({12, 6}, {15.5, 6});
        // The three columns differ in height but must end on one base line: 11 + 4.5, 8.5 + 7 and
        // 12.5 + 3 all come to 15.5.
        painter.fillRect(QRectF(6.5, 11, 1.8, 4.5), pen.ink());
        painter.fillRect(QRectF(9.1, 8.5, 1.8, 7), pen.ink());
        painter.fillRect(QRectF(11.7, 12.5, 1.8, 3), pen.ink());
        break;
    }
    case Glyph::Expand:
        pen.chevron({6, 7}, {10, 3}, {14, 7});
        pen.chevron({6, 13}, {10, 17}, {14, 13});
        pen.line({3.5, 10}, {16.5, 10});
        break;
    case Glyph::Collapse:
        // The tips face the middle line and stop 3 short of it on either side; in Expand they face
        // away from it.
        pen.chevron({6, 3}, {10, 7}, {14, 3});
        pen.chevron({6, 17}, {10, 13}, {14, 17});
        pen.line({3.5, 10}, {16.5, 10});
        break;
    case Glyph::ColorBar: { // a bar in four of the task colours
        const QList<VLColor> colours = AppColors::defaultTaskColors();
        const QRectF whole(2.5, 6.5, 15, 7);
        QPainterPath outline;
        outline.addRoundedRect(whole, 2, 2);
        // The clip keeps the square colour fields inside the rounded corners. It must be lifted
        // again before the outline is stroked, or the outer half of that stroke would be cut off.
        painter.save();
        painter.setClipPath(outline);
        // Each field is a quarter of the bar, 3.75 wide. Every second colour is taken, wrapping
        // round: a list of five gives 0, 2, 4 and 1. Fewer than four colours leave the rest of the
        // bar unfilled, and with an empty list the loop does not run, so there is no division by
        // zero.
        for (int i = 0; i < 4 && i < colours.size(); ++i)
            painter.fillRect(QRectF(whole.left() + i * whole.width() / 4, whole.top(), whole.width() / 4, whole.height()),
                             colours.at(i * 2 % colours.size()).toQColor());
        painter.restore();
        pen.path(outline);
        break;
    }
    case Glyph::Assignment:
        pen.person({6, 5}, 7.5);
        pen.bar(QRectF(10.5, 12.5, 7.5, 4));
        break;
    }
}

QPixmap drawn(Glyph glyph, Ink ink, qreal ratio)
{
    // Rounded up, so that a fractional ratio does not cost the picture its last row and column of
    // pixels.
    const int side = int(std::ceil(kPictureSize * ratio));
    QPixmap pixmap(side, side);
    // Set before the painter is opened, which then works in logical units: the glyph's coordinates
    // and pen widths stay the same at each ratio, and a pen of 1.5 covers 3 pixels at ratio 2.
    pixmap.setDevicePixelRatio(ratio);
    // A new pixmap's contents are undefined until it is filled, and the glyph leaves most of it
    // untouched.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool tab = ink == Ink::TabActive || ink == Ink::TabInactive;
    // Tab glyphs get the thinner stroke in both of their inks, so selecting a tab changes the
    // colour but not the weight.
    QPen pen(inkColour(ink), tab ? 1.2 : 1.5);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    drawGlyph(painter, glyph);
    return pixmap;
}

QString resourcePath(const QString &name)
{
    // Resources are listed by alias, with or without the file's ending.
    for (const QString &path : {QStringLiteral(":/images/%1").arg(name), QStringLiteral(":/images/%1.png").arg(name)}) {
        // The bare name is tried before the one with ".png"; an empty result tells the callers to
        // turn to the drawn pictures.
        if (QFile::exists(path))
            return path;
    }
    return {};
}

qreal applicationRatio()
{
    // Without an application object the ratio is 1. Otherwise it is the highest among the screens,
    // and never below 1.
    return qGuiApp ? std::max<qreal>(1.0, qGuiApp->devicePixelRatio()) : 1.0;
}

} // namespace

QPixmap image(const QString &name)
{
    return image(name, applicationRatio());
}

QPixmap image(const QString &name, qreal devicePixelRatio)
{
    // A resource wins over a drawn picture of the same name, and is loaded as it is: the ratio
    // asked for plays no part.
    if (const QString resource = resourcePath(name); !resource.isEmpty())
        return QPixmap(resource);
    // A ratio of zero or less would give a pixmap without size, so it is replaced by 1.
    if (const Picture *picture = pictureNamed(name))
        return drawn(picture->glyph, picture->ink, devicePixelRatio > 0 ? devicePixelRatio : 1.0);
    // An unknown name gives a null pixmap, which icon() tests for.
    return {};
}

QIcon icon(const QString &name, const QString &onName)
{
    QIcon result;
    const QString names[] = {name, onName};
    // The first name serves the Off state and the second the On state; an empty name adds nothing
    // for its state.
    for (int state = 0; state < 2; ++state) {
        if (names[state].isEmpty())
            continue;
        const QIcon::State iconState = state == 0 ? QIcon::Off : QIcon::On;
        // Null when a resource has the name. The disabled form below is then not drawn, as its
        // glyph might not match the picture loaded from the resource.
        const Picture *picture = resourcePath(names[state]).isEmpty() ? pictureNamed(names[state]) : nullptr;
        // Both ratios go into the icon, so it has a pixmap of its own for plain and for
        // double-density screens.
        for (qreal ratio : {1.0, 2.0}) {
            const QPixmap normal = image(names[state], ratio);
            if (normal.isNull())
                continue;
            result.addPixmap(normal, QIcon::Normal, iconState);
            // The disabled form in the palette's own disabled colour, not the style's greyed copy.
            if (picture && picture->ink != Ink::TabActive && picture->ink != Ink::TabInactive)
                result.addPixmap(drawn(picture->glyph, Ink::Inactive, ratio), QIcon::Disabled, iconState);
        }
    }
    return result;
}

QIcon applicationIcon()
{
    // Must come before the files are added, because paths under :/app are found only once the
    // resources are registered.
    registerShellResources();
    QIcon icon;
    for (int size : {16, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/app/icons/velmora-%1.png").arg(size), QSize(size, size));
    return icon;
}

} // namespace shellimages
