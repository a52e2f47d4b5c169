/*
 * Shows the current bar's items as a fixed row in a bottom toolbar. setTouchBar() and the bar's
 * itemIdentifiersChanged signal both lead to reload(), which gives back the old views before it
 * lays out the new ones. The views are only borrowed, so they must leave the row before it is
 * destroyed.
 */
#include "app/touchstrip/TouchStrip.h"

#include "app/touchstrip/TQTouchBar.h"
#include "app/touchstrip/TouchBarItem.h"
#include "app/touchstrip/TouchStripCustomizeDialog.h"
#include "platform/Localized.h"

#include <QHBoxLayout>

TouchStrip::TouchStrip(QWidget *parent) : QToolBar(TQLocalized::string(QStringLiteral("Touch Bar")), parent)
{
    setObjectName(QStringLiteral("TouchStrip"));
    setMovable(false);
    setFloatable(false);
    setAllowedAreas(Qt::BottomToolBarArea);
    // The items' views live in one row of the strip's own; the strip lends them the space only.
    m_row = new QWidget(this);
    m_layout = new QHBoxLayout(m_row);
    m_layout->setContentsMargins(4, 2, 4, 2);
    m_layout->setSpacing(6);
    m_layout->addStretch(1);
    addWidget(m_row);
}

TouchStrip::~TouchStrip()
{
    // The views belong to their items.
    releaseViews();
}

bool TouchStrip::setTouchBar(TQTouchBar *bar)
{
    if (bar == m_bar)
        return false;
    // Otherwise a change to the old bar would still reload the strip.
    if (m_bar)
        disconnect(m_bar, nullptr, this, nullptr);
    m_bar = bar;
    if (bar)
        connect(bar, &TQTouchBar::itemIdentifiersChanged, this, &TouchStrip::reload);
    reload();
    return true;
}

void TouchStrip::releaseViews()
{
    for (const QPointer<QWidget> &view : std::as_const(m_views)) {
        if (!view)
            continue;
        m_layout->removeWidget(view);
        view->hide();
        // A view left as a child of m_row would be deleted with it, although its item still owns
        // it.
        view->setParent(nullptr);
    }
    m_views.clear();
    m_items.clear();
}

void TouchStrip::reload()
{
    releaseViews();
    if (!m_bar)
        return;
    const QList<TouchBarItem *> items = m_bar->loadItems();
    int index = 0;
    for (TouchBarItem *item : items) {
        QWidget *view = item->view();
        if (!view)
            continue;
        // The index counts inserted views only, so they keep the items' order and the stretch
        // stays last.
        m_layout->insertWidget(index++, view);
        view->show();
        m_items.append(item);
        m_views.append(view);
    }
}

QStringList TouchStrip::shownItemIdentifiers() const
{
    QStringList identifiers;
    for (const QPointer<TouchBarItem> &item : m_items) {
        if (item)
            identifiers.append(item->identifier());
    }
    return identifiers;
}

TouchBarItem *TouchStrip::shownItem(const QString &identifier) const
{
    for (const QPointer<TouchBarItem> &item : m_items) {
        if (item && item->identifier() == identifier)
            return item.data();
    }
    return nullptr;
}

void TouchStrip::customize()
{
    if (!m_bar)
        return;
    auto *dialog = new TouchStripCustomizeDialog(m_bar.data(), window());
    // open() returns at once, so the dialog outlives this call and deletes itself when closed.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}
