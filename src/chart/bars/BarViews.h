#pragma once

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QRectF>

#include <memory>

class QPainter;
class TaskProtocolMTG;

// A connect handle: one image beside a bar's end, from which a relation is dragged. It never takes
// mouse events; the row under it does all mouse handling.
struct ConnectImageView
{
    QRectF frame;
    // Shared by every handle of its side: loaded once for the whole application.
    const QImage *imageConnect = nullptr;
    bool hidden = true;

    // The image's size, or a small oval's when the application has no image.
    QSizeF imageSize() const;
    void paint(QPainter *painter) const;
};

// What a bar draws with, read from its task and the document at each refresh.
struct BarState
{
    float completed = 0.0f;
    bool critical = false;
    bool baselineShown = false;
    // Summary bars: a collapsed (or non-summary) task is a plain bar, an expanded one has legs.
    bool collapsed = true;
    QRgb criticalColor = 0;
};

// The bar of one row, held by the row: a task bar, a milestone diamond or a summary bar. A bar is a
// plain object painted by its row's scene item, never a scene item of its own, so that a chart of ten
// thousand rows stays light.
class TaskViewProtocol
{
public:
    TaskViewProtocol();
    virtual ~TaskViewProtocol() = default;
    TaskViewProtocol(const TaskViewProtocol &) = delete;
    TaskViewProtocol &operator=(const TaskViewProtocol &) = delete;

    // The task kind this view draws (TaskKind).
    virtual int kind() const = 0;

    QRectF frame() const { return m_frame; }
    // Sets the frame in the row's coordinates; the handles follow.
    void setFrame(const QRectF &frame);
    void connectViewFrame();

    // Refreshes colours and state from the task.
    virtual void drawTask(const TaskProtocolMTG *task, const BarState &state);
    // Shows the handle nearer to `mouseX` (in the bar's coordinates), or hides both.
    void showConnectView(bool show, double mouseX = 0.0);

    ConnectImageView &leftConnectView() { return m_left; }
    ConnectImageView &rightConnectView() { return m_right; }
    const ConnectImageView &leftConnectView() const { return m_left; }
    const ConnectImageView &rightConnectView() const { return m_right; }

    const BarState &state() const { return m_state; }
    QColor taskColor() const { return QColor::fromRgba(m_taskColor); }
    QColor borderColor() const { return QColor::fromRgba(m_borderColor); }
    QColor completeColor() const { return QColor::fromRgba(m_completeColor); }

    // The shape for the bar's own bounds (origin 0, 0), inset for a critical task.
    QPainterPath mainPath() const;
    // The completion rectangle in the bar's own bounds; empty at 0 %.
    QRectF completePath() const;
    // Draws shape, completion and border at the bar's frame; handles are drawn by the row.
    void paint(QPainter *painter) const;

protected:
    virtual QPainterPath shapeForRect(const QRectF &rect) const = 0;
    void setColors(const QColor &fill, const QColor &border, const QColor &complete);

private:
    QRectF m_frame;
    BarState m_state;
    // Kept as 32-bit values: a chart holds one bar per task.
    QRgb m_taskColor = 0;
    QRgb m_borderColor = 0;
    QRgb m_completeColor = 0;
    ConnectImageView m_left;
    ConnectImageView m_right;
};

class TaskView : public TaskViewProtocol
{
public:
    int kind() const override;
    void drawTask(const TaskProtocolMTG *task, const BarState &state) override;

protected:
    QPainterPath shapeForRect(const QRectF &rect) const override;
};

class MileStoneView : public TaskViewProtocol
{
public:
    int kind() const override;
    void drawTask(const TaskProtocolMTG *task, const BarState &state) override;

protected:
    QPainterPath shapeForRect(const QRectF &rect) const override;
};

class GroupView : public TaskViewProtocol
{
public:
    int kind() const override;
    // Reads the summary task's own colours.
    void drawTask(const TaskProtocolMTG *task, const BarState &state) override;

protected:
    QPainterPath shapeForRect(const QRectF &rect) const override;
};

// A bar of the matching view class for a task kind.
std::unique_ptr<TaskViewProtocol> makeBarViewForKind(int kind);

// The baseline bar below a task's or a milestone's bar: type 0 a task, 2 a milestone, any other
// draws nothing.
struct BaseObjectView
{
    QRectF frame;
    qint64 type = 0;

    QPainterPath path() const;
    void paint(QPainter *painter) const;
};
