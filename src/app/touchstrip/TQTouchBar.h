#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class TouchBarItem;
class TQTouchBar;

// Makes the items a bar asks for; the window's touch bar manager.
class TQTouchBarDelegate
{
public:
    virtual ~TQTouchBarDelegate() = default;
    // The item for the identifier, brought up to date, or null for one the delegate does not know.
    virtual TouchBarItem *makeItemForIdentifier(TQTouchBar *bar, const QString &identifier) = 0;
};

// One bar of the touch strip: the items it shows by default, the ones people may choose from, and
// the person's own arrangement, kept in the settings under the bar's customisation identifier.
class TQTouchBar : public QObject
{
    Q_OBJECT
public:
    explicit TQTouchBar(const QString &customizationIdentifier, QObject *parent = nullptr);
    ~TQTouchBar() override;

    QString customizationIdentifier() const { return m_customizationIdentifier; }

    QStringList defaultItemIdentifiers() const { return m_defaultItemIdentifiers; }
    void setDefaultItemIdentifiers(const QStringList &identifiers);
    QStringList customizationAllowedItemIdentifiers() const { return m_allowedItemIdentifiers; }
    void setCustomizationAllowedItemIdentifiers(const QStringList &identifiers);

    TQTouchBarDelegate *delegate() const { return m_delegate; }
    void setDelegate(TQTouchBarDelegate *delegate) { m_delegate = delegate; }

    // What the bar shows: the saved arrangement (identifiers no longer offered dropped), or the
    // defaults when there is none.
    QStringList itemIdentifiers() const;
    bool isCustomized() const;
    // Keeps the person's arrangement; the defaults themselves are not stored.
    void setItemIdentifiers(const QStringList &identifiers);
    void resetToDefaults();

    // Asks the delegate for every shown identifier and holds what it gives; the strip calls this
    // each time it shows the bar.
    QList<TouchBarItem *> loadItems();
    // The item the bar holds for the identifier, or null when it holds none at the moment.
    TouchBarItem *itemForIdentifier(const QString &identifier) const;

signals:
    // The arrangement changed, here or in another window's bar of the same identifier.
    void itemIdentifiersChanged();

private:
    QString m_customizationIdentifier;
    QStringList m_defaultItemIdentifiers;
    QStringList m_allowedItemIdentifiers;
    TQTouchBarDelegate *m_delegate = nullptr;
    QHash<QString, QPointer<TouchBarItem>> m_items;
};
