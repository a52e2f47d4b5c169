#pragma once

#include <QGraphicsItem>

#include <cmath>
#include <map>

// Items of a long chart grouped in bands (rows by their y, header captions by their x). A band's bounds hold its items', so the scene
// passes over a band out of view with everything in it; loose, every paint visits (and keeps a
// record for) every row and connector of the plan.
class ChartBand : public QGraphicsItem
{
public:
    static constexpr double kHeight = 3000.0; // about a hundred rows; the length of a band either way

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
    // The band of an item, when it hangs in one.
    static ChartBand *of(const QGraphicsItem *item)
    {
        QGraphicsItem *parent = item ? item->parentItem() : nullptr;
        return parent && parent->type() == Type ? static_cast<ChartBand *>(parent) : nullptr;
    }
    enum { Type = UserType + 0x4241 };
    int type() const override { return Type; }

private:
    QRectF m_bounds;
};

// The bands of one layer, by the y (or x) of their items' centres. `place` puts a new band in its
// parent item or scene, which deletes it.
class ChartBands
{
public:
    explicit ChartBands(Qt::Orientation along = Qt::Vertical) : m_along(along) {}

    template<typename MakeBand>
    ChartBand *bandFor(const QRectF &bounds, MakeBand &&place)
    {
        ChartBand *&band = m_bands[keyOf(bounds)];
        if (!band) {
            band = new ChartBand;
            place(band);
        }
        band->include(bounds);
        return band;
    }
    // The band made for items at `bounds`, if there is one yet.
    ChartBand *existing(const QRectF &bounds) const
    {
        const auto found = m_bands.find(keyOf(bounds));
        return found == m_bands.end() ? nullptr : found->second;
    }
    void forget() { m_bands.clear(); }
    template<typename Each>
    void forEach(Each &&each) const
    {
        for (const auto &[index, band] : m_bands)
            each(band);
    }

private:
    qint64 keyOf(const QRectF &bounds) const
    {
        const double centre = m_along == Qt::Vertical ? bounds.center().y() : bounds.center().x();
        return qint64(std::floor(centre / ChartBand::kHeight));
    }

    Qt::Orientation m_along;
    std::map<qint64, ChartBand *> m_bands;
};
