#pragma once

#include "network/NetworkDiagramSettings.h"

#include <QGraphicsObject>
#include <QGraphicsTextItem>
#include <QList>
#include <QPointer>

#include <optional>

class NetworkDiagramConnect;
class NetworkDiagramOrganizer;
class NetworkDiagramView;
class NDTaskView;
class TaskProtocolMTG;
class Project;

// One caption or value inside a node: drawn by the node itself, so that a large diagram builds
// without a text object per field. Only the title value can be edited (in place, by a double click).
struct NetworkTextField
{
    std::optional<bool> allowEditing; // true for the title value, false for a title caption
    bool isValue = false;
    std::optional<LabelNetworkInfoViewLabelType> typeValue;
    bool firstRow = false;
    QString text;
    QRectF frame; // in node coordinates
};

struct NetworkRowCellView
{
    LabelNetworkInfoViewLabelType type = LabelNetworkInfoViewLabelType::id;
    NetworkTextField value;
    std::optional<NetworkTextField> label;
};

// The in-place editor of a node's title: it wraps like the title, refuses changes past the length
// limit, and ends with Return, Tab or a click elsewhere; Escape cancels it.
class NetworkTitleEditor : public QGraphicsTextItem
{
    Q_OBJECT
public:
    NetworkTitleEditor(NDTaskView *node, const QString &text, const QRectF &frame);
    void finish();
    // Ends the edit leaving the title as it was.
    void cancel();
    bool isCancelled() const { return m_cancelled; }

protected:
    bool sceneEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void contentsChanged();

    NDTaskView *m_node;
    QString m_accepted;
    bool m_finished = false;
    bool m_cancelled = false;
    bool m_reverting = false;
};

// The box of one task, milestone or group on the diagram: its rows of captions and values, its
// outline by kind, selection by mouse, the Return and Delete keys, in-place title editing. The
// organizer brings its values up to date when its task's change is announced.
class NDTaskView : public QGraphicsObject
{
    Q_OBJECT
public:
    static constexpr qreal kWidth = 260.0;
    static constexpr qreal kMinHeight = 60.0;
    static constexpr int kTitleLimit = 200;

    explicit NDTaskView(QGraphicsItem *parent = nullptr);
    ~NDTaskView() override;

    // Per kind.
    virtual const NetworkRowTable &attributes() const;
    virtual qreal bottomIndent() const { return 10.0; }
    virtual qreal shapeIndent() const { return 0.0; }
    virtual qreal leftTextIndent() const { return 34.0; }
    virtual QString backgroundColor() const;
    virtual QString borderColor() const;
    virtual QString selectBackgroundColor() const;
    virtual QString selectBorderColor() const;
    // The outline of the box in its own coordinates.
    virtual QPainterPath bezierPath() const;
    virtual void clearRows();

    // What the layout sets, in this order: drawing, the canvas, the task; later its cell.
    bool drawing() const { return m_drawing; }
    void setDrawing(bool value) { m_drawing = value; }
    NetworkDiagramView *diagramView() const { return m_diagramView; }
    void setDiagramView(NetworkDiagramView *canvas) { m_diagramView = canvas; }
    // The task shown, looked up by identifier so that a replaced project never leaves it dangling.
    TaskProtocolMTG *task() const;
    void setTask(TaskProtocolMTG *task);
    // A node of the previous build about to show its task again: unselected and unmarked.
    void prepareForReuse();
    std::optional<qint64> viewID() const { return m_viewID; }
    int column() const { return m_column; }
    int row() const { return m_row; }
    void setCell(int column, int row)
    {
        m_column = column;
        m_row = row;
    }

    // The box in canvas coordinates; setting it re-routes the node's connectors.
    QRectF frame() const { return QRectF(pos(), m_size); }
    QSizeF size() const { return m_size; }
    void setOrigin(QPointF origin);

    bool selected() const { return m_selected; }
    void setSelected(bool value) { m_selected = value; }
    bool focus() const { return m_focus; }
    void setFocusMark(bool value);
    // After `selected` changed: redraw, the selection list, the connectors, the window.
    void selectionChanged();
    // The redraw and the connectors alone: a change of many nodes edits the list and tells the window
    // once, after the last (the organizer's setNodesSelected).
    void showSelection();
    // The lines take the node's selection, without repainting: the caller repaints the canvas.
    void markLinesSelected();
    // Keyboard focus, and the diagram scrolled until the node is in view.
    void focusAndReveal();

    QList<NetworkDiagramConnect *> fromConnections;
    QList<NetworkDiagramConnect *> toConnections;

    // The rows with their texts laid out (made first when they were not yet).
    const QList<QList<NetworkRowCellView>> &rowsViews() const;
    // A node is measured when its task is set; its texts are made and laid out when it is first
    // painted or read, so that a large diagram builds without a text for every node.
    bool rowsReady() const { return m_rowsReady; }
    void ensureRows() const;
    void createRows();
    void layoutRows();
    void updateValue(LabelNetworkInfoViewLabelType type);
    // Reads every value again: true, with the rows laid out anew, when any text changed.
    bool refreshValues();
    // The title field, when the node shows one.
    const NetworkTextField *titleField() const;

    // In-place title editing.
    void beginTitleEdit();
    NetworkTitleEditor *titleEditor() const { return m_editor; }
    // Whether replacing `length` characters at `location` of `current` with `replacement` may happen.
    static bool shouldChangeText(const QString &current, int location, int length, const QString &replacement,
                                 std::optional<LabelNetworkInfoViewLabelType> type);
    void commitTitleEdit(const QString &text);
    // The editor's text grew or shrank: the box follows its lines.
    void titleEditTextChanged(const QString &text);

    // A project setting that the values depend on changed.
    void settingsChanged(const QString &key);

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    // A group's collapse button takes the click before the node does.
    virtual bool handleButtonPress(QPointF) { return false; }
    virtual void paintDecorations(QPainter *) {}

    NetworkDiagramOrganizer *organizer() const;
    Project *project() const;
    void heightMayHaveChanged(qreal oldHeight);

    QList<QList<NetworkRowCellView>> m_rowsViews;
    QSizeF m_size{kWidth, kMinHeight};

private:
    friend class NetworkTitleEditor;
    void editorFinished(NetworkTitleEditor *editor);
    // The frames of the rows made; answers the node's height.
    qreal placeRows();
    // The height the rows take, found from the task and the fonts' widths without making the texts
    // where those widths show that every value keeps to one line; none where only laying the texts
    // out can tell.
    std::optional<qreal> quickHeight() const;
    // Takes the task's values: measured, the texts left to be made when needed; laid out at once when
    // the measure cannot tell.
    void remeasure();
    void setHeight(qreal height);
    bool m_rowsReady = false;

    NetworkDiagramView *m_diagramView = nullptr;
    std::optional<qint64> m_viewID;
    bool m_drawing = true;
    bool m_focus = false;
    bool m_selected = false;
    int m_column = -1;
    int m_row = -1;
    qreal m_titleEditHeight = 0.0;
    QPointer<NetworkTitleEditor> m_editor;
};

// An ordinary task: a rectangle with slightly rounded corners.
class NDTask : public NDTaskView
{
    Q_OBJECT
public:
    using NDTaskView::NDTaskView;
    const NetworkRowTable &attributes() const override;
    QPainterPath bezierPath() const override;
};

// A milestone: a flat hexagon whose side points lie 1 inside the box.
class NDMilestone : public NDTaskView
{
    Q_OBJECT
public:
    using NDTaskView::NDTaskView;
    const NetworkRowTable &attributes() const override;
    qreal shapeIndent() const override { return 34.0; }
    QPainterPath bezierPath() const override;
};

// A group: a parallelogram leaning right, with a button that collapses and expands its
// descendants in the diagram (not an undo step).
class NDGroup : public NDTaskView
{
    Q_OBJECT
public:
    using NDTaskView::NDTaskView;
    const NetworkRowTable &attributes() const override;
    qreal shapeIndent() const override { return 34.0; }
    qreal leftTextIndent() const override { return 38.0; }
    QString backgroundColor() const override;
    QString borderColor() const override;
    QString selectBackgroundColor() const override;
    QString selectBorderColor() const override;
    QPainterPath bezierPath() const override;

    std::optional<bool> isCollapsed() const;
    // The button: 15 by 15, 16 from the right edge and 7 from the top.
    QRectF buttonRect() const { return QRectF(m_size.width() - 16.0 - 15.0, 7.0, 15.0, 15.0); }
    void actionButtonCollapsed();

protected:
    bool handleButtonPress(QPointF point) override;
    void paintDecorations(QPainter *painter) override;
};
