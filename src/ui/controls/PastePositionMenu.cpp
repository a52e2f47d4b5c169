#include "ui/controls/PastePositionMenu.h"

#include "editing/EditRequests.h"
#include "platform/Localized.h"

#include <QMenu>

void execPastePositionMenu(VLDocument *document, qint64 targetTaskID, QWidget *view, const QPoint &globalPosition)
{
    if (targetTaskID < 0 || !view) {
        EditRequests::pasteAt(document, 3, -1);
        return;
    }
    QMenu menu(view);
    const struct
    {
        const char *title;
        quint64 position;
    } places[] = {{"Before", 0}, {"Inside", 2}, {"After", 1}};
    for (const auto &place : places) {
        const quint64 position = place.position;
        menu.addAction(TQLocalized::string(QString::fromLatin1(place.title)), [document, position, targetTaskID] {
            EditRequests::pasteAt(document, position, targetTaskID);
        });
    }
    menu.exec(globalPosition);
}
