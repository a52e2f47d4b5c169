#pragma once

#include <QGraphicsItem>

#include <cmath>
#include <map>

// Items of a long chart grouped in horizontal bands. A band's bounds hold its items', so the scene
// passes over a band out of view with everything in it; loose, every paint visits (and keeps a
// record for) every row and connector of the plan.
class ChartBand : public QGraphicsItem
{
public:
    static constexpr double kHeight = 3000.0; // about a hundred rows

    ChartBand()
    {
        setFlag(ItemContainsChildrenInShape);
        // Clicks belong to the rows and connectors, never to the band around them.
        setAcceptedMouseButtons(Qt::NoButton);
    }
    QRectF boundingRect() const override { return m_bounds; }
    void paint(QPainter *, const QStyleOptionGraphicsItem *, QWidget *) override {}
    // Bounds only grow: an item moved away leaves a band larger than it needs, never too small.
    void include(const QRectF &bounds)
    {
        if (bounds.isEmpty() || m_bounds.contains(bounds))
            return;
        prepareGeometryChange();
        m_bounds = m_bounds.isEmpty() ? bounds : m_bounds.united(bounds);
    }

private:
    QRectF m_bounds;
};

// The bands of one layer, by the y of their items' centres. Bands are made as children of `parent`,
// or as top-level items of `scene` without one; either deletes them.
class ChartBands
{
public:
    template<typename MakeBand>
    ChartBand *bandFor(const QRectF &bounds, MakeBand &&place)
    {
        ChartBand *&band = m_bands[qint64(std::floor(bounds.center().y() / ChartBand::kHeight))];
        if (!band) {
            band = new ChartBand;
            place(band);
        }
        band->include(bounds);
        return band;
    }
    void forget() { m_bands.clear(); }
    template<typename Each>
    void forEach(Each &&each) const
    {
        for (const auto &[index, band] : m_bands)
            each(band);
    }

private:
    std::map<qint64, ChartBand *> m_bands;
};
