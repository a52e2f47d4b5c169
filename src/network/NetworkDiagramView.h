#pragma once

#include "network/NetworkDiagramSettings.h"

#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPointer>
#include <QWidget>

#include <memory>

class NetworkDiagramConnectOrganizer;
class NetworkDiagramOrganizer;
class NetworkDiagramView;
class VLDocument;

// The zoomable scroll view around the diagram. Alt (or Ctrl) with the wheel zooms by steps.
class NetworkDiagramScrollView : public QGraphicsView
{
    Q_OBJECT
public:
    static constexpr double kMinMagnification = 0.25;
    static constexpr double kMaxMagnification = 4.0;
    static constexpr double kWheelZoomStep = 0.02;

    explicit NetworkDiagramScrollView(QWidget *parent = nullptr);

    NetworkDiagramView *canvas() const;
    double magnification() const { return m_magnification; }
    double minMagnification() const { return kMinMagnification; }
    double maxMagnification() const { return kMaxMagnification; }
    // Sets the magnification keeping the scene point under `viewPoint` (viewport coordinates) in place.
    void setMagnification(double magnification, QPointF viewPoint);
    // The visible part of the diagram, in canvas coordinates.
    QRectF visibleRect() const;
    // Scrolls so that the canvas point lands at the visible area's top left.
    void scrollToOrigin(QPointF origin);

protected:
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    double m_magnification = 1.0;
    // Hidden in the active window, the canvas stays active for the return.
    bool m_activationKept = false;
};

// The canvas of the network diagram: the scene that holds the nodes and, beneath them, the lines.
// It owns the diagram's organizer, its connect organizer and its settings, takes the keys and
// clicks that no node takes, forwards undo and redo as requests, selects all and zooms.
class NetworkDiagramView : public QGraphicsScene
{
    Q_OBJECT
public:
    explicit NetworkDiagramView(QObject *parent = nullptr);
    ~NetworkDiagramView() override;

    NetworkDiagramOrganizer *organizer() const { return m_organizer; }
    NetworkDiagramConnectOrganizer *connectOrganizer();
    NetworkDiagramConnectOrganizer *existingConnectOrganizer() const { return m_connectOrganizer.get(); }
    const NetworkDiagramSettings &settings() const { return m_settings; }

    // Drawing for paper and files: light colours and the plain line colour.
    bool isPrinting() const { return m_printing; }
    // What printing and export draw: every shown node with its lines and a margin, the whole of the
    // last row and column included. Empty for an empty diagram.
    QRectF visiblePrintedRect() const;
    // Renders `source` (canvas coordinates) into `target` of the painter as paper shows it.
    void renderDiagram(QPainter *painter, const QRectF &target, const QRectF &source);

    void undo();
    void redo();
    void selectAll();
    // Zoom by a step, within the scroll view's limits, centred on `viewPoint` of the viewport (its
    // centre when none is given).
    void boundsZoomWithDelta(double delta, std::optional<QPointF> viewPoint = std::nullopt);
    // The appearance changed: the lines pick their colours again.
    void appearanceChanged();
    // Gives the keyboard focus to the canvas when it is in a window.
    void takeFocus();
    // Items added or moved since the index was last brought up to date wait in a list that every
    // removal searches: brought up to date once before many items go, so that each goes at once.
    void settleIndex();

protected:
    void drawBackground(QPainter *painter, const QRectF &rect) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    bool event(QEvent *event) override;

private:
    NetworkDiagramSettings m_settings;
    NetworkDiagramOrganizer *m_organizer = nullptr;
    std::unique_ptr<NetworkDiagramConnectOrganizer> m_connectOrganizer;
    bool m_printing = false;
};

// The pane the document window shows in view mode 1: the scroll view with the canvas. It receives
// the document from the window, wires and builds the diagram, carries out the add-task request
// while shown and Deselect All, and says which Edit commands apply.
class NetworkDiagramViewController : public QWidget
{
    Q_OBJECT
public:
    explicit NetworkDiagramViewController(QWidget *parent = nullptr);
    ~NetworkDiagramViewController() override;

    NetworkDiagramScrollView *networkScrollView() const { return m_scrollView; }
    NetworkDiagramView *networkDiagramView() const { return m_canvas; }

    bool isActive() const { return m_isActive; }
    // Leaving the diagram stops its requests and observations at once, shown or not; only a note of
    // the tasks that change is kept.
    void setIsActive(bool value);
    VLDocument *document() const { return m_document; }
    // Wires the organizer and rebuilds the whole diagram, unless the same document comes back with its
    // structure unchanged (null only forgets the document). False when the person cancelled a long
    // build: nothing is shown built.
    bool setDocument(VLDocument *document);

    void viewWillAppear();
    void viewWillDisappear();
    void addObservers();
    void removeObservers();
    bool isObservingAddTask() const { return m_observing; }

    void deselectAll();
    // The Edit menu's rules: Select All, Deselect All and Delete.
    bool canSelectAll() const;
    bool canDeselectAll() const;
    bool canDelete() const;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    NetworkDiagramScrollView *m_scrollView = nullptr;
    NetworkDiagramView *m_canvas = nullptr;
    VLDocument *m_document = nullptr;
    bool m_isActive = false;
    bool m_observing = false;
};
