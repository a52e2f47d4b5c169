/*
 * Resolves which items a bar shows and has its delegate make them. The arrangement lives in the
 * user defaults under the bar's identifier, so bars sharing an identifier share it, and a change
 * through one is signalled by all of them. The default and allowed lists are set per bar, and
 * should be in place before items are loaded.
 */
#include "app/touchstrip/TQTouchBar.h"

#include "app/touchstrip/TouchBarItem.h"
#include "platform/UserDefaults.h"

namespace {
// Every window has its own bars; an arrangement is one per identifier for all of them.
QList<TQTouchBar *> &liveBars()
{
    static QList<TQTouchBar *> bars;
    return bars;
}
} // namespace

TQTouchBar::TQTouchBar(const QString &customizationIdentifier, QObject *parent)
    : QObject(parent), m_customizationIdentifier(customizationIdentifier)
{
    liveBars().append(this);
}

TQTouchBar::~TQTouchBar()
{
    liveBars().removeOne(this);
}

void TQTouchBar::setDefaultItemIdentifiers(const QStringList &identifiers)
{
    m_defaultItemIdentifiers = identifiers;
}

void TQTouchBar::setCustomizationAllowedItemIdentifiers(const QStringList &identifiers)
{
    m_allowedItemIdentifiers = identifiers;
}

QStringList TQTouchBar::itemIdentifiers() const
{
    if (!isCustomized())
        return m_defaultItemIdentifiers;
    // A settings file edited by hand or left by another version may name anything.
    QStringList shown;
    const QStringList saved = UserDefaults::standardUserDefaults().objectForKey(m_customizationIdentifier).toStringList();
    for (const QString &identifier : saved) {
        // Keeps the saved order, dropping unknown names and repeats: with a, b and c allowed, a
        // saved c, x, a, c gives c, a.
        if (m_allowedItemIdentifiers.contains(identifier) && !shown.contains(identifier))
            shown.append(identifier);
    }
    return shown;
}

bool TQTouchBar::isCustomized() const
{
    return UserDefaults::standardUserDefaults().contains(m_customizationIdentifier);
}

void TQTouchBar::setItemIdentifiers(const QStringList &identifiers)
{
    UserDefaults &defaults = UserDefaults::standardUserDefaults();
    // Removing the key makes the bar uncustomised again, so it follows its default list from then
    // on.
    if (identifiers == m_defaultItemIdentifiers)
        defaults.removeObjectForKey(m_customizationIdentifier);
    else
        defaults.setObject(identifiers, m_customizationIdentifier);
    // A copy, because a slot that creates a bar appends to the live list during the loop.
    const QList<TQTouchBar *> bars = liveBars();
    for (TQTouchBar *bar : bars) {
        if (bar->m_customizationIdentifier == m_customizationIdentifier)
            emit bar->itemIdentifiersChanged();
    }
}

void TQTouchBar::resetToDefaults()
{
    setItemIdentifiers(m_defaultItemIdentifiers);
}

QList<TouchBarItem *> TQTouchBar::loadItems()
{
    // Only forgets the earlier items; they are not deleted here.
    m_items.clear();
    QList<TouchBarItem *> items;
    if (!m_delegate)
        return items;
    for (const QString &identifier : itemIdentifiers()) {
        if (TouchBarItem *item = m_delegate->makeItemForIdentifier(this, identifier)) {
            m_items.insert(identifier, item);
            items.append(item);
        }
    }
    return items;
}

TouchBarItem *TQTouchBar::itemForIdentifier(const QString &identifier) const
{
    // Null both for an identifier that was not loaded and for an item deleted since, as the hash
    // holds guarded pointers.
    return m_items.value(identifier).data();
}
