/*
 * Builds a collapsible section and gives two kinds of list a Delete key that removes their
 * selected rows. In the section, button and header clicks end in one toggle that flips the hidden
 * flag, shows or hides the content and, once a key is set, writes the state to user defaults. The
 * table reports clicks and Delete to an optional delegate from its own event handlers, while the
 * key object does the Delete part for another widget through an event filter and callbacks. Both
 * pass on rows in ascending order and beep when there are none.
 */
#include "ui/controls/ExpandedView.h"

#include <QAbstractItemView>
#include <algorithm>
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/UserDefaults.h"
#include "appearance/AppFonts.h"
#include "ui/controls/ControlPainting.h"
#include "ui/controls/VLClickGestureRecognizer.h"

namespace {
constexpr int kDefaultMinHeight = 20;
}

ExpandedView::ExpandedView(const QString &title, QWidget *parent)
    : QWidget(parent), m_buttonHidden(new QToolButton), m_viewHeader(new QWidget), m_labelHeaderTitle(new QLabel(title)),
      m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    // Button, header and label are created without a parent; adding them to the two layouts gives
    // them one, and with it an owner.
    auto *headerLayout = new QHBoxLayout(m_viewHeader);
    headerLayout->setContentsMargins(8, 4, 8, 4);
    headerLayout->addWidget(m_labelHeaderTitle, 1);
    headerLayout->addWidget(m_buttonHidden);
    m_viewHeader->setCursor(Qt::PointingHandCursor);
    m_buttonHidden->setCheckable(true);
    // Checked stands for shown, matching m_contentIsHidden, which starts false.
    m_buttonHidden->setChecked(true);
    m_buttonHidden->setAutoRaise(true);
    m_buttonHidden->setArrowType(Qt::DownArrow);
    m_buttonHidden->setFocusPolicy(Qt::NoFocus);
    m_buttonHidden->setStyleSheet(QStringLiteral("QToolButton { border: none; }"));
    connect(m_buttonHidden, &QToolButton::clicked, this, &ExpandedView::actionButtonHide);
    new VLClickGestureRecognizer(m_viewHeader, [this](const QPointF &) { viewHeaderClick(); });
    m_layout->addWidget(m_viewHeader);
}

void ExpandedView::setContentView(QWidget *content)
{
    // The old content goes before the new one is added; null just leaves the section empty. New
    // content takes on the current collapsed state through applyCollapse.
    delete m_content;
    m_content = content;
    if (content)
        m_layout->addWidget(content);
    applyCollapse();
}

int ExpandedView::minHeight()
{
    // Zero stands for unset, so setting 0 later brings the default back on the next read.
    if (m_minHeight == 0)
        m_minHeight = kDefaultMinHeight;
    return m_minHeight;
}

void ExpandedView::setKey(const QString &key)
{
    m_key = key;
    UserDefaults &defaults = UserDefaults::standardUserDefaults();
    // Only a key without a stored value is written, so an existing state survives and the read
    // below covers both cases.
    if (!defaults.contains(key))
        defaults.setBool(false, key);
    m_contentIsHidden = defaults.boolForKey(key);
    // A stored true means collapsed and leaves the button unchecked. setChecked does not emit
    // clicked, so restoring does not run the toggle.
    m_buttonHidden->setChecked(!m_contentIsHidden);
    applyCollapse();
    m_labelHeaderTitle->setFont(AppFonts::SFProTextRegular14());
    QPalette palette = m_labelHeaderTitle->palette();
    palette.setColor(QPalette::WindowText, ControlPainting::namedColor("InspectorHeaderLabelFontColor"));
    m_labelHeaderTitle->setPalette(palette);
}

void ExpandedView::actionButtonHide()
{
    // The button's check mark has already changed, through Qt on a real click or through
    // viewHeaderClick, so only the flag is flipped here.
    m_contentIsHidden = !m_contentIsHidden;
    applyCollapse();
    if (!m_key.isEmpty())
        UserDefaults::standardUserDefaults().setBool(m_contentIsHidden, m_key);
}

void ExpandedView::viewHeaderClick()
{
    m_buttonHidden->setChecked(!m_buttonHidden->isChecked());
    actionButtonHide();
}

void ExpandedView::applyCollapse()
{
    m_buttonHidden->setArrowType(m_contentIsHidden ? Qt::RightArrow : Qt::DownArrow);
    if (m_content)
        m_content->setVisible(!m_contentIsHidden);
}

TableViewExtended::TableViewExtended(QWidget *parent) : QTableView(parent)
{
    // selectedRows() lists only rows selected in full, which is what keyPressEvent relies on to
    // find them.
    setSelectionBehavior(QAbstractItemView::SelectRows);
}

void TableViewExtended::mousePressEvent(QMouseEvent *event)
{
    QTableView::mousePressEvent(event);
    const QPoint point = event->position().toPoint();
    const int row = rowAt(point.y());
    if (event->button() == Qt::RightButton) {
        // A right press also cancels a left click in progress: with -1 stored, the later left
        // release reports nothing.
        m_pressedRow = -1;
        if (row != -1 && m_extendedDelegate)
            m_extendedDelegate->tableViewDidRightMouseClickedRow(this, row, viewport()->mapTo(window(), point));
        return;
    }
    m_pressedRow = event->button() == Qt::LeftButton ? row : -1;
}

void TableViewExtended::mouseReleaseEvent(QMouseEvent *event)
{
    QTableView::mouseReleaseEvent(event);
    // A left click ends here; it belongs to the row it was pressed on.
    const int row = m_pressedRow;
    // Cleared before the delegate is called, so one press is reported at most once.
    m_pressedRow = -1;
    if (event->button() == Qt::LeftButton && row != -1 && m_extendedDelegate)
        m_extendedDelegate->tableViewDidClickedRow(this, row);
}

void TableViewExtended::keyPressEvent(QKeyEvent *event)
{
    QTableView::keyPressEvent(event);
    if (event->key() != Qt::Key_Delete && event->key() != Qt::Key_Backspace)
        return;
    // The table answers Delete itself; the item view passes it on, and the window must not act twice.
    event->accept();
    QList<int> rows;
    if (selectionModel()) {
        for (const QModelIndex &index : selectionModel()->selectedRows())
            rows.append(index.row());
    }
    if (rows.isEmpty()) {
        ++m_beeps;
        QApplication::beep();
        return;
    }
    // Selection order is not row order: 5, 2, 4 is passed on as 2, 4, 5. A delegate removing rows
    // one at a time has to go from the end, or the later numbers shift.
    std::sort(rows.begin(), rows.end());
    if (m_extendedDelegate)
        m_extendedDelegate->tableViewRemoveRows(this, rows);
}

ExtendedTableDeleteKey::ExtendedTableDeleteKey(QWidget *list, SelectedRows selectedRows, RemoveRows removeRows)
    : QObject(list), m_selectedRows(std::move(selectedRows)), m_removeRows(std::move(removeRows))
{
    // The name is what of() searches for; as a child of the list, the object is found there and
    // deleted with it.
    setObjectName(QStringLiteral("ExtendedTableDeleteKey"));
    list->installEventFilter(this);
}

ExtendedTableDeleteKey *ExtendedTableDeleteKey::install(QWidget *list, SelectedRows selectedRows, RemoveRows removeRows)
{
    return new ExtendedTableDeleteKey(list, std::move(selectedRows), std::move(removeRows));
}

ExtendedTableDeleteKey *ExtendedTableDeleteKey::install(QAbstractItemView *view, RemoveRows removeRows)
{
    // The callback can outlive the view's usable life, so it holds a guarded pointer and returns
    // no rows once the view is gone.
    QPointer<QAbstractItemView> guarded(view);
    return install(
        view,
        [guarded] {
            QList<int> rows;
            if (guarded && guarded->selectionModel()) {
                // There is one index per selected cell, so a row can come up several times: cells
                // in rows 3, 3 and 1 give the list 1, 3.
                for (const QModelIndex &index : guarded->selectionModel()->selectedIndexes())
                    if (!rows.contains(index.row()))
                        rows.append(index.row());
            }
            std::sort(rows.begin(), rows.end());
            return rows;
        },
        std::move(removeRows));
}

ExtendedTableDeleteKey *ExtendedTableDeleteKey::of(const QWidget *list)
{
    // Direct children only, so the key object of a list nested inside this one is not returned.
    return list ? list->findChild<ExtendedTableDeleteKey *>(QStringLiteral("ExtendedTableDeleteKey"),
                                                           Qt::FindDirectChildrenOnly)
                : nullptr;
}

bool ExtendedTableDeleteKey::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    // Keypad keys carry their own modifier, which is masked out; with Ctrl, Shift or the like the
    // key passes through untouched.
    if ((key->key() != Qt::Key_Delete && key->key() != Qt::Key_Backspace) ||
        (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return QObject::eventFilter(watched, event);
    // The list answers the key, not the window's Delete.
    if (event->type() == QEvent::ShortcutOverride) {
        // Accepting the override makes Qt deliver the key as an ordinary KeyPress instead of
        // firing a shortcut; the rows are handled when that second event arrives.
        event->accept();
        return false;
    }
    const QList<int> rows = m_selectedRows ? m_selectedRows() : QList<int>();
    if (rows.isEmpty()) {
        ++m_beeps;
        QApplication::beep();
    } else if (m_removeRows) {
        m_removeRows(rows);
    }
    // Consumed even after a beep, so the list's own key handling does not see it.
    return true;
}
