/*
 * Draws one resource's load as a row of bars and opens a popover with the assignments behind a
 * bar. The row looks up its resource by identifier and makes one bar per load period; the bar
 * turns the dates into a horizontal span through the chart axis and the units into a height and
 * colour, which paint later uses. A press on a bar opens the popover, or closes the one it has
 * open. The popover lists the period's tasks, asks the chart to show a clicked one, and can hide
 * the row through the organizer, which in turn closes the popover.
 */
#include "chart/load/ResourceRow.h"

#include "chart/axis/ChartAxis.h"
#include "chart/pane/GanttView.h"
#include "chart/load/ResourceLoadView.h"
#include "document/VLDocument.h"
#include "model/Project.h"
#include "model/ResourceProtocolGSME.h"
#include "model/NumberFormatterSettings.h"
#include "platform/DateLib.h"
#include "platform/Localized.h"
#include "platform/NotificationCenter.h"
#include "model/TaskProtocol.h"
#include "appearance/AppColors.h"
#include "appearance/AppFonts.h"
#include "ui/controls/ExpandedView.h"
#include "ui/controls/RowViews.h"

#include <QGraphicsSceneMouseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMouseEvent>
#include <QTableWidget>
#include <QGraphicsView>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

// ---- the popover ----

namespace {

QString roundedUnits(double value)
{
    // Halves round away from zero, so 49.5 is shown as 50.
    return NumberFormatterSettings::formatterGroupSymbol(std::round(value), 0, 0);
}

void colour(QWidget *widget, const char *name)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, AppColors::color(QString::fromLatin1(name)).toQColor());
    palette.setColor(QPalette::Text, AppColors::color(QString::fromLatin1(name)).toQColor());
    widget->setPalette(palette);
}

} // namespace

ResourceAssignmentInfoController::ResourceAssignmentInfoController(VLDocument *document, RSRow *row,
                                                                   const TMTimePeriod &period, QWidget *parent)
    : QFrame(parent, Qt::Popup), m_document(document), m_period(period)
{
    // Closing also destroys the popover, so whoever holds a pointer to it must notice its end.
    setAttribute(Qt::WA_DeleteOnClose);
    setFrameShape(QFrame::StyledPanel);
    if (row) {
        // The identifier and the organizer are copied out here, so nothing later reads the row
        // itself.
        m_resourceID = row->resourceID();
        m_rowsOrganizer = row->rowsOrganizer();
        // The row goes with its resource's load ("Hide Resource Load", a rebuild of the load view):
        // the popover goes with it.
        connect(row, &QObject::destroyed, this, &QWidget::close);
    }
    if (const Project *project = m_document ? m_document->project() : nullptr) {
        // Identifiers are kept, not task pointers: a task deleted while the popover is open is
        // then simply not found. Their order is also the order of the table's rows, which
        // tableViewDidClickedRow relies on.
        for (const TaskProtocolMTG *task : project->tasksSortedByPosition(period.tasksIDs()))
            m_sortedTaskIDs.append(task->uniqueID());
    }

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->setSpacing(4);
    m_textFieldTitle = new QLabel(TQLocalized::string(QStringLiteral("Assignments")).toUpper(), this);
    m_textFieldTitle->setFont(AppFonts::SFProTextLight13());
    colour(m_textFieldTitle, "AssignmentsTitleFontColor");
    m_textFieldDetail = new QLabel(detailValue(), this);
    m_textFieldDetail->setFont(AppFonts::SFProTextLight12());
    colour(m_textFieldDetail, "AssignmentsSubtitleFontColor");
    layout->addWidget(m_textFieldTitle);
    layout->addWidget(m_textFieldDetail);

    m_tblView = new QTableWidget(int(m_sortedTaskIDs.size()), 1, this);
    m_tblView->horizontalHeader()->hide();
    m_tblView->verticalHeader()->hide();
    m_tblView->horizontalHeader()->setStretchLastSection(true);
    m_tblView->verticalHeader()->setDefaultSectionSize(kRowHeight);
    m_tblView->setShowGrid(false);
    m_tblView->setFrameShape(QFrame::NoFrame);
    m_tblView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tblView->setSelectionMode(QAbstractItemView::NoSelection);
    // The table has the keys while the popover is open; it selects nothing, so Delete beeps.
    m_tblView->setFocusPolicy(Qt::ClickFocus);
    ExtendedTableDeleteKey::install(m_tblView);
    m_tblView->setFocus();
    // The tasks sit on the popover's own background: no table fill, no row background or selection.
    RowViewDelegate::install(m_tblView, new ClearTableRowView);
    m_tblView->viewport()->setAutoFillBackground(false);
    const Project *project = m_document ? m_document->project() : nullptr;
    for (int i = 0; i < m_sortedTaskIDs.size(); ++i) {
        // A task that is no longer found still gets its row, with empty labels, so that row
        // numbers and identifiers stay in step.
        const TaskProtocolMTG *task = project ? project->taskFromID(m_sortedTaskIDs.at(i)) : nullptr;
        auto *cell = new QWidget;
        auto *cellLayout = new QVBoxLayout(cell);
        cellLayout->setContentsMargins(2, 4, 2, 4);
        cellLayout->setSpacing(1);
        auto *titleLabel = new QLabel(task ? task->title() : QString(), cell);
        titleLabel->setFont(AppFonts::SFProTextLight13());
        colour(titleLabel, "AssignmentsCellTitleFontColor");
        auto *detailLabel = new QLabel(infoStringForResource(m_resourceID, m_sortedTaskIDs.at(i)), cell);
        detailLabel->setFont(AppFonts::SFProTextLight12());
        colour(detailLabel, "AssignmentsCellSubtitleFontColor");
        cellLayout->addWidget(titleLabel);
        cellLayout->addWidget(detailLabel);
        // The table takes ownership of the cell, which is why it was made without a parent.
        m_tblView->setCellWidget(i, 0, cell);
    }
    // At most three rows show; more scroll.
    m_tblView->setFixedHeight(kRowHeight * int(std::min<qsizetype>(m_sortedTaskIDs.size(), kVisibleRows)));
    m_tblView->setMinimumWidth(220);
    // The table gets its mouse events through the viewport, and clicks on the cells' labels pass
    // up to it as well, so one filter covers the whole list.
    m_tblView->viewport()->installEventFilter(this);
    layout->addWidget(m_tblView);

    m_textFieldDescription = new QLabel(descriptionValue(), this);
    m_textFieldDescription->setFont(AppFonts::SFProTextLight13());
    colour(m_textFieldDescription, "AssignmentsTableFooterTitleFontColor");
    layout->addWidget(m_textFieldDescription);

    m_viewHideResource = new QWidget(this);
    m_viewHideResource->setCursor(Qt::PointingHandCursor);
    auto *hideLayout = new QHBoxLayout(m_viewHideResource);
    hideLayout->setContentsMargins(0, 4, 0, 0);
    m_textFieldHideResource = new QLabel(TQLocalized::string(QStringLiteral("Hide Resource Load")), m_viewHideResource);
    m_textFieldHideResource->setFont(AppFonts::SFProTextLight13());
    colour(m_textFieldHideResource, "AssignmentsFooterTitleFontColor");
    hideLayout->addWidget(m_textFieldHideResource);
    hideLayout->addStretch(1);
    // Both the strip and its label are watched, so a click counts on the text and beside it. The
    // filter consumes the event at the label, so one click does not hide twice.
    m_viewHideResource->installEventFilter(this);
    m_textFieldHideResource->installEventFilter(this);
    layout->addWidget(m_viewHideResource);
}

// Looked up anew on each call, so a resource removed in the meantime gives null and not a stale
// pointer.
const ResourceProtocolGSME *ResourceAssignmentInfoController::resource() const
{
    const Project *project = m_document ? m_document->project() : nullptr;
    return project ? project->resourceFromID(m_resourceID) : nullptr;
}

QString ResourceAssignmentInfoController::descriptionValue() const
{
    const ResourceProtocolGSME *owner = resource();
    if (!owner)
        return {};
    const double sum = m_period.unitsSumValue();
    // Anything under one, zero included, reads "< 1"; from there on the sum is rounded, so 1.5
    // reads 2.
    const QString sumText = sum < 1.0 ? QStringLiteral("< 1") : QString::number(qint64(std::round(sum)));
    // For staff both figures are percentages: a sum of 150 against a unit of 100 reads "150%
    // assigned of 100% available". The arguments are filled in together, so a percent sign inside
    // a translated text is not taken for a placeholder.
    if (owner->isStaff())
        return QStringLiteral("%1% %2 %3% %4")
            .arg(sumText, TQLocalized::string(QStringLiteral("assigned of")),
                 QString::number(qint64(std::round(owner->unit()))), TQLocalized::string(QStringLiteral("available")));
    return QStringLiteral("%1 %2").arg(sumText, TQLocalized::string(QStringLiteral("units assigned")));
}

QString ResourceAssignmentInfoController::detailValue() const
{
    // One fixed pattern, not the locale's own forms: the piece reads the same short way everywhere.
    const QString pattern = QStringLiteral("dd.MM.yy HH:mm");
    const QString start = DateLib::format(m_period.StartDate(), pattern);
    const QString end = DateLib::format(m_period.EndDate(), pattern);
    if (!start.isEmpty() && !end.isEmpty())
        return QStringLiteral("%1 - %2").arg(start, end);
    // With one date missing the other stands alone; with both missing the text is empty.
    return start.isEmpty() ? end : start;
}

QString ResourceAssignmentInfoController::infoStringForResource(qint64 resourceID, qint64 taskID) const
{
    const Project *project = m_document ? m_document->project() : nullptr;
    const TaskProtocolMTG *task = project ? project->taskFromID(taskID) : nullptr;
    const ResourceProtocolGSME *owner = project ? project->resourceFromID(resourceID) : nullptr;
    if (!task || !owner)
        return {};
    // These are the units this task gives the resource, whereas descriptionValue shows the sum
    // over the period.
    const QString units = roundedUnits(task->resources().value(resourceID));
    if (owner->resourceType() == ResourceProtocolGSME::kWorkResource)
        return QStringLiteral("%1% %2").arg(units, TQLocalized::string(QStringLiteral("assigned")));
    if (owner->resourceType() == ResourceProtocolGSME::kMaterialResource)
        return QStringLiteral("%1 %2").arg(units, TQLocalized::string(QStringLiteral("units assigned")));
    // A resource of another type gets no text.
    return {};
}

QStringList ResourceAssignmentInfoController::lines() const
{
    // The description comes before the detail here, though the popover shows them the other way
    // round. Label texts are those set when the popover was built, while the task lines are read
    // from the project now.
    QStringList result{m_textFieldTitle->text(), m_textFieldDescription->text(), m_textFieldDetail->text()};
    const Project *project = m_document ? m_document->project() : nullptr;
    for (qint64 id : m_sortedTaskIDs) {
        const TaskProtocolMTG *task = project ? project->taskFromID(id) : nullptr;
        result.append((task ? task->title() : QString()) + QStringLiteral(": ") + infoStringForResource(m_resourceID, id));
    }
    return result;
}

void ResourceAssignmentInfoController::hideResourceLoad()
{
    // The row's removal closes the popover; what it needs afterwards is held here.
    VLDocument *document = m_document;
    const qint64 resourceID = m_resourceID;
    Project *project = document ? document->project() : nullptr;
    // Noted before the removal and compared after it, so the document is marked changed just when
    // this call really took the resource off the shown list.
    const bool shown = project && project->showingResources().contains(resourceID);
    // The organizer removes the row, moves up those below and resizes the area. If it is already
    // gone, the project's list is still put right.
    if (RSRowsOrganizer *keeper = m_rowsOrganizer.data())
        keeper->removeResourceWithID(resourceID);
    else if (project)
        project->showingResources().removeAll(resourceID);
    // The shown loads are saved with the plan, though no undo step is taken: the window is marked
    // unsaved, so that closing asks.
    if (shown && !project->showingResources().contains(resourceID))
        document->updateChangeCount(VLDocument::kChangeDone);
    // The empty value names no resource, so RSRowsOrganizer does nothing with it: its row is
    // already gone by now.
    NotificationCenter::defaultCenter().postNotification(QStringLiteral("ChangeResource"), QVariant(), document);
}

void ResourceAssignmentInfoController::tableViewDidClickedRow(int row)
{
    // rowAt gives -1 for a click below the last row, which ends here.
    if (row < 0 || row >= m_sortedTaskIDs.size())
        return;
    NotificationCenter::defaultCenter().postNotification(QStringLiteral("MoveRowToVisibleRect"),
                                                         QVariant::fromValue(m_sortedTaskIDs.at(row)), m_document);
}

bool ResourceAssignmentInfoController::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease
        && (watched == m_viewHideResource || watched == m_textFieldHideResource)) {
        hideResourceLoad();
        return true;
    }
    // The position is already in the viewport's coordinates, which is what rowAt expects.
    if (event->type() == QEvent::MouseButtonRelease && watched == m_tblView->viewport()) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        tableViewDidClickedRow(m_tblView->rowAt(mouse->position().toPoint().y()));
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

// ---- ResourcePeriodView ----

ResourcePeriodView::ResourcePeriodView(RSRow *parentRow) : QGraphicsObject(parentRow), m_parentRow(parentRow)
{
    setAcceptedMouseButtons(Qt::LeftButton);
}

// Works out place, size and colour in one go; paint reads the results and computes nothing. It has
// to run again whenever the period, the axis or the resource's load changes.
void ResourcePeriodView::formFrameToPeriod()
{
    // Must come before m_size changes, or the scene would go on using the old bounds and leave
    // traces of the bar.
    prepareGeometryChange();
    const ChartAxis *axis = m_parentRow ? m_parentRow->axis() : nullptr;
    const ResourceProtocolGSME *resource = m_parentRow ? m_parentRow->resource() : nullptr;
    // Without an axis, a resource or a period the bar shrinks to nothing but stays in its row,
    // ready for a later call.
    if (!axis || !resource || !m_timePeriod) {
        m_size = QSizeF();
        setPos(0.0, 0.0);
        update();
        return;
    }
    const double x1 = axis->xForDate(m_timePeriod->StartDate());
    const double x2 = axis->xForDate(m_timePeriod->EndDate());
    double largest = resource->periodsForVisualDiagram().maxUnitVal();
    // Keeps the division below from dividing by zero; written as a negation, it catches a value
    // that is not a number as well.
    if (!(largest > 0.0))
        largest = 1.0;
    const double units = m_timePeriod->unitsSumValue();
    // Load equal to the resource's unit still counts as normal: 100 of 100 is normal, 101 is
    // loaded.
    m_periodColor = units > resource->unit() ? AppColors::LoadedResourceColor().toQColor()
                                             : AppColors::NormalResourceColor().toQColor();
    const double rowHeight = RSRow::kHeight;
    // The highest load of this resource fills 90 percent of the row, so heights compare within a
    // row, not between rows. With a largest value of 100, 50 units give 0.45 of the row height.
    const double height = std::clamp(units / largest, 0.0, 1.0) * rowHeight * 0.9;
    // A piece of no length, or one the axis folds to nothing, draws nothing.
    m_size = QSizeF(std::max(0.0, x2 - x1), std::isfinite(height) ? height : 0.0);
    // The bar is centred: at 0.45 of the row height it starts 0.275 below the row's top. The axis
    // value is used as it is, since rows are placed at x zero.
    setPos(x1, (rowHeight - m_size.height()) / 2.0);
    update();
}

void ResourcePeriodView::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    if (m_size.width() <= 0.0 || m_size.height() <= 0.0)
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // Drawn from the item's own origin, as setPos has already put the bar in its place.
    path.addRoundedRect(QRectF(QPointF(), m_size), 2.0, 2.0);
    painter->fillPath(path, m_periodColor);
    painter->restore();
}

void ResourcePeriodView::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    // The event names the viewport it came through; its parent is the graphics view. If there is
    // none, the view controller stands in.
    QWidget *view = event->widget() ? event->widget()->parentWidget() : nullptr;
    if (!view)
        view = m_viewController;
    QPoint point = event->screenPos();
    // Mapped into the view here and back to the screen by setPopoverFromPoint, so both steps have
    // to use the same view.
    if (view)
        point = view->mapFromGlobal(event->screenPos());
    setPopoverFromPoint(point, view);
    event->accept();
}

void ResourcePeriodView::setPopoverFromPoint(QPoint point, QWidget *view)
{
    // The controller is dropped when its popover closes, so the next click opens a new one.
    if (m_info) {
        m_info->close();
        return;
    }
    // Without a view to show it from there is nothing to hold either.
    if (!m_timePeriod || !m_parentRow || !m_viewController || !view)
        return;
    // The view controller becomes the popover's parent, so the popover can outlast this bar but
    // not that widget.
    m_info = new ResourceAssignmentInfoController(m_parentRow->document(), m_parentRow, *m_timePeriod,
                                                  m_viewController);
    // The width is used just below to centre the popover, so the size has to be settled first. For
    // a width of 260 and a click at 500 the left edge lands at 370, with the top 4 pixels under
    // the click.
    m_info->adjustSize();
    const QPoint global = view->mapToGlobal(point);
    m_info->move(global.x() - m_info->width() / 2, global.y() + 4);
    m_info->show();
}

// ---- RSRow ----

RSRow::RSRow(RSRowsOrganizer *keeper) : m_keeper(keeper)
{
    m_label = new QGraphicsSimpleTextItem(this);
    m_label->setFont(AppFonts::SFProTextLight13());
    // Above the bars, which keep the default of zero, so the title stays readable across them.
    m_label->setZValue(10.0);
}

RSRow::~RSRow() = default;

void RSRow::setFrame(const QRectF &frame)
{
    prepareGeometryChange();
    setPos(frame.topLeft());
    // The frame's height is not stored; the layout works with kHeight throughout.
    m_width = frame.width();
}

VLDocument *RSRow::document() const
{
    return m_keeper ? m_keeper->document() : nullptr;
}

const ChartAxis *RSRow::axis() const
{
    const ResourceScrollView *view = m_keeper ? m_keeper->resourceView() : nullptr;
    // The chart view itself serves as the axis, so bars use the same scale of dates as the chart.
    // It is null until setGanttView has been called, and bars then stay empty.
    return view ? view->ganttView() : nullptr;
}

ResourceProtocolGSME *RSRow::resource() const
{
    const VLDocument *doc = document();
    const Project *project = doc ? doc->project() : nullptr;
    return project ? project->resourceFromID(m_resourceID) : nullptr;
}

void RSRow::clearBars()
{
    for (ResourcePeriodView *bar : std::as_const(m_bars))
        delete bar;
    m_bars.clear();
}

// The bar is the row's child but not yet in m_bars; the caller adds it and gives it a period. The
// popover's widget is read at this moment, so one set later reaches new bars but not those already
// made.
ResourcePeriodView *RSRow::makeBar()
{
    auto *bar = new ResourcePeriodView(this);
    const ResourceScrollView *view = m_keeper ? m_keeper->resourceView() : nullptr;
    bar->setViewController(view ? view->popoverViewController() : nullptr);
    return bar;
}

// The full build: old bars are deleted, and title, text colour and bars are made afresh. Without a
// resource the row keeps an empty label and no bars.
void RSRow::elementsBuilding()
{
    clearBars();
    const ResourceProtocolGSME *own = resource();
    m_label->setText(own ? own->title() : QString());
    m_label->setBrush(AppColors::color(QStringLiteral("ResourcePeriodViewFontColor")).toQColor());
    const QRectF text = m_label->boundingRect();
    // Centres the label vertically and leaves x alone; setLabelPosition does the reverse, so the
    // two can be called independently.
    m_label->setPos(m_label->pos().x(), kHeight / 2.0 - text.height() / 2.0);
    setLabelPosition();
    if (!own)
        return;
    for (const TMTimePeriod &period : own->periodsForVisualDiagram().periods()) {
        ResourcePeriodView *bar = makeBar();
        // The period has to be set first, as formFrameToPeriod gives a bar without one no size.
        bar->setTimePeriod(period);
        bar->formFrameToPeriod();
        m_bars.append(bar);
    }
}

// The light variant of elementsBuilding: bars are reused by position and the title is not read
// again. Reused bars also keep their hold on an open popover.
void RSRow::elementsRefresh()
{
    const ResourceProtocolGSME *own = resource();
    if (!own) {
        // The resource went while shown: its bars go with it.
        clearBars();
        return;
    }
    const QList<TMTimePeriod> &periods = own->periodsForVisualDiagram().periods();
    // Three bars for five periods gain two; seven bars for five periods lose the last two. After
    // both loops the counts match, so the indexing below stays in range.
    while (m_bars.size() < periods.size())
        m_bars.append(makeBar());
    while (m_bars.size() > periods.size())
        delete m_bars.takeLast();
    for (qsizetype i = 0; i < periods.size(); ++i) {
        m_bars.at(i)->setTimePeriod(periods.at(i));
        m_bars.at(i)->formFrameToPeriod();
    }
}

void RSRow::frameReDrawing()
{
    for (ResourcePeriodView *bar : std::as_const(m_bars))
        bar->formFrameToPeriod();
}

void RSRow::setLabelPosition()
{
    const ResourceScrollView *view = m_keeper ? m_keeper->resourceView() : nullptr;
    if (!view || !document())
        return;
    // Keeps the title at the visible left edge while the chart scrolls. The offset is in scene
    // coordinates and the label's place is relative to the row, hence the subtraction: at offset
    // 300 with the row at zero, x is 300 plus the margin.
    m_label->setPos(view->offsetX() + MARGIN_FROM_SIDE - pos().x(), m_label->pos().y());
}
