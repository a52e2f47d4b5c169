/*
 * Keeps a list of the parts now being shown, which Showing objects add to when built and take from
 * when destroyed. draw() looks up its owner in that list: with no entry it is a plain drawText,
 * otherwise the text's middle decides between letters and outlines.
 */
#include "appearance/PageTexts.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QString>

#include <algorithm>
#include <iterator>
#include <vector>

namespace PageTexts {

namespace {

struct Shown
{
    // Only compared as an address, never dereferenced.
    const void *owner;
    QRectF area;
    // The area is in device coordinates, not the owner's.
    bool onDevice;
};

// Pages are drawn on the main thread, one owner's part at a time (a few at most).
std::vector<Shown> &shown()
{
    static std::vector<Shown> parts;
    return parts;
}

const Shown *partOf(const void *owner)
{
    // The pointer returned goes into the vector, so it must not be kept across the making or
    // ending of a Showing.
    const auto &parts = shown();
    // Searched from the back, so with nested Showings of one owner the innermost counts.
    const auto last = std::find_if(parts.rbegin(), parts.rend(), [owner](const Shown &part) { return part.owner == owner; });
    return last == parts.rend() ? nullptr : &*last;
}

} // namespace

Showing::Showing(const void *owner, const QRectF &area) : m_owner(owner)
{
    shown().push_back({owner, area, false});
}

Showing::Showing(const void *owner, const QPainter *painter, const QRectF &area) : m_owner(owner)
{
    // Mapped now, while the painter still has the page's transform; draw() later maps the text's
    // middle to the same device coordinates.
    shown().push_back({owner, painter->deviceTransform().mapRect(area), true});
}

Showing::~Showing()
{
    auto &parts = shown();
    const auto last = std::find_if(parts.rbegin(), parts.rend(), [this](const Shown &part) { return part.owner == m_owner; });
    // Erases this owner's newest entry, not simply the last, so Showings of different owners may
    // end in any order. base() points one past the element, hence the std::next.
    if (last != parts.rend())
        parts.erase(std::next(last).base());
}

bool printing(const void *owner)
{
    return partOf(owner) != nullptr;
}

void draw(QPainter *painter, const void *owner, const QRectF &box, int flags, const QString &text)
{
    if (text.isEmpty())
        return;
    const Shown *part = partOf(owner);
    if (!part) {
        painter->drawText(box, flags, text);
        return;
    }
    const QFontMetricsF metrics(painter->font(), painter->device());
    const double width = metrics.horizontalAdvance(text);
    double left = box.left();
    if (flags & Qt::AlignHCenter)
        left = box.left() + (box.width() - width) / 2.0;
    else if (flags & Qt::AlignRight)
        left = box.right() - width;
    const double top = box.top() + (box.height() - metrics.height()) / 2.0;
    const QPointF baseline(left, top + metrics.ascent());
    QPointF middle(left + width / 2.0, top + metrics.height() / 2.0);
    if (part->onDevice)
        middle = painter->deviceTransform().map(middle);
    // Edges belong to the page after them, so that exactly one page holds any middle.
    if (middle.x() >= part->area.left() && middle.x() < part->area.right() && middle.y() >= part->area.top()
        && middle.y() < part->area.bottom()) {
        painter->drawText(baseline, text);
        return;
    }
    QPainterPath outline;
    outline.addText(baseline, painter->font(), text);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // Filled with the pen's brush, since drawText takes its colour from the pen.
    painter->fillPath(outline, painter->pen().brush());
    painter->restore();
}

} // namespace PageTexts
