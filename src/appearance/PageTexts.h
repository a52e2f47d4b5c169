#pragma once

#include <QRectF>

class QPainter;
class QString;

// A text that a page edge cuts shows on two printed pages. Written as letters on both, the file would
// hold it twice, each copy clipped, and a search would find fragments. So while a page draws a widget
// or a scene, its texts are written as letters only on the page that shows the middle of the text,
// and drawn as outlines (the same shapes, no letters) on the other: the paper looks the same, and the
// file holds each text once and whole.
namespace PageTexts {

// For the time it lives, a page being printed shows `area` of what `owner` (a widget, a scene) draws.
class Showing
{
public:
    // `area` in the coordinates the owner's own painting receives (a widget's).
    Showing(const void *owner, const QRectF &area);
    // `area` in `painter`'s coordinates as they are now; the owner's painting may transform them (a
    // scene's items).
    Showing(const void *owner, const QPainter *painter, const QRectF &area);
    ~Showing();
    Showing(const Showing &) = delete;
    Showing &operator=(const Showing &) = delete;

private:
    const void *m_owner;
};

// True while a page shows part of what `owner` draws.
bool printing(const void *owner);

// Draws `text` in `box` with the painter's font and pen, as QPainter::drawText does with `flags`. While a
// page shows part of what `owner` draws, on one line, horizontally as `flags` align it and vertically
// centred: as letters where the text's middle lies in that part, else as outlines.
void draw(QPainter *painter, const void *owner, const QRectF &box, int flags, const QString &text);

} // namespace PageTexts
