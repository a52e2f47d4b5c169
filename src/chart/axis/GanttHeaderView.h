#pragma once

#include <QGraphicsScene>
#include <QGraphicsView>
#include <QMenu>

class GanttView;
class QAction;
class VLDocument;

// The time-mode menu of the header: Day, Week, Month and Year, the current mode checked; a choice
// asks the chart for that mode.
class HeaderTimeStyleMenu : public QMenu
{
    Q_OBJECT
public:
    HeaderTimeStyleMenu(const QString &title, VLDocument *document, QWidget *parent = nullptr);

    VLDocument *document() const { return m_document; }
    void setDocument(VLDocument *document) { m_document = document; }
    QAction *itemDay() const { return m_items[0]; }
    QAction *itemWeek() const { return m_items[1]; }
    QAction *itemMonth() const { return m_items[2]; }
    QAction *itemYear() const { return m_items[3]; }

    // Checks the item of the settings' mode (none without settings).
    void validateMenuItems();
    void menuClickWithMode(quint64 mode);

private:
    VLDocument *m_document = nullptr;
    QAction *m_items[4] = {};
};

// The 34-point time scale above the chart: background, a line at the end of every period, a bottom
// border, and the period captions the chart puts into its scene. It follows the chart horizontally.
class GanttHeaderView : public QGraphicsView
{
    Q_OBJECT
public:
    static constexpr int kHeight = 34;

    GanttHeaderView(VLDocument *document, QWidget *parent = nullptr);
    ~GanttHeaderView() override;

    VLDocument *document() const { return m_document; }
    QGraphicsScene *headerScene() { return &m_scene; }
    // The chart whose periods it draws; the captions move into this header's scene.
    void setGanttView(GanttView *canvas);
    GanttView *ganttView() const { return m_canvas; }
    HeaderTimeStyleMenu *timeStyleMenu();

    // The scale's background for `rect` of the chart's x range: fill, a line at every period's end and
    // the bottom border. Print output draws it too.
    static void paintScale(QPainter *painter, const QRectF &rect, const GanttView *canvas);

    // The header's left edge in chart coordinates.
    double offsetX() const { return m_offsetX; }
    void setOffsetX(double x);

signals:
    // A horizontal wheel over the header: the chart scrolls by this much.
    void scrollRequested(double dx);

protected:
    void drawBackground(QPainter *painter, const QRectF &rect) override;
    void mousePressEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyOffset();

    VLDocument *m_document = nullptr;
    GanttView *m_canvas = nullptr;
    QGraphicsScene m_scene;
    HeaderTimeStyleMenu *m_menu = nullptr;
    double m_offsetX = 0.0;
};
