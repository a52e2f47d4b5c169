/*
 * Builds the paste menus and turns the chosen item into a call to EditRequests::pasteAt. The
 * position menu sends one of three places with a target task, while the plain menu sends position
 * 3 with target -1. execPastePositionMenu shows the position menu, or pastes like the plain one
 * when there is no target or view.
 */
#include "ui/controls/PastePositionMenu.h"

#include "editing/EditRequests.h"
#include "platform/Localized.h"
#include "platform/NotificationCenter.h"

#include <QMenu>
#include <QPointer>

QMenu *makePastePositionMenu(VLDocument *document, std::function<qint64()> targetTaskID, QWidget *parent)
{
    auto *menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("PositionControllerMenu"));
    const struct
    {
        const char *title;
        quint64 position;
        // The numbers are passed to pasteAt as they stand and do not follow the row order.
        bool reselect;
    } places[] = {{"Before", 0, true}, {"Inside", 2, true}, {"After", 1, false}};
    for (const auto &place : places) {
        const quint64 position = place.position;
        const bool reselect = place.reselect;
        QAction *item = menu->addAction(TQLocalized::string(QString::fromLatin1(place.title)));
        // With the menu as context the connection ends when the menu does. The document is held as
        // a bare pointer and must outlive the menu. An empty targetTaskID function gives -1.
        QObject::connect(item, &QAction::triggered, menu, [document, position, reselect, targetTaskID] {
            const qint64 target = targetTaskID ? targetTaskID() : -1;
            // The row keeper puts the organizer's selection back on its rows before the paste.
            if (reselect)
                NotificationCenter::defaultCenter().postNotification(QStringLiteral("SelectTask"), QVariant(), document);
            EditRequests::pasteAt(document, position, target);
        });
    }
    return menu;
}

QMenu *makePasteMenu(VLDocument *document, QWidget *parent)
{
    auto *menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("PasteMenu"));
    QAction *item = menu->addAction(TQLocalized::string(QStringLiteral("Paste")));
    QObject::connect(item, &QAction::triggered, menu, [document] { EditRequests::pasteAt(document, 3, -1); });
    return menu;
}

void execPastePositionMenu(VLDocument *document, qint64 targetTaskID, QWidget *view, const QPoint &globalPosition)
{
    if (targetTaskID < 0 || !view) {
        EditRequests::pasteAt(document, 3, -1);
        return;
    }
    QMenu *menu = makePastePositionMenu(document, [targetTaskID] { return targetTaskID; }, view);
    // exec() returns after the menu has closed, and closing schedules its deletion, so do not use
    // the pointer afterwards.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->exec(globalPosition);
}
