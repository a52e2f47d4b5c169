#include "app/startup/RecentDocuments.h"

#include "platform/UserDefaults.h"

#include <QDir>
#include <QFileInfo>

namespace RecentDocuments {

namespace {

const QString kKey = QStringLiteral("RecentDocuments");

QString normalized(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

void store(const QStringList &list)
{
    UserDefaults &defaults = UserDefaults::standardUserDefaults();
    if (list.isEmpty())
        defaults.removeObjectForKey(kKey);
    else
        defaults.setObject(list, kKey);
    // Written at once: a crash or a second window's run reads the list from the file.
    defaults.synchronize();
}

} // namespace

QStringList paths()
{
    // The settings file may hold any number of entries (another program's, an edit by hand): the menu
    // shows the newest ten all the same.
    return UserDefaults::standardUserDefaults().objectForKey(kKey).toStringList().mid(0, kLimit);
}

void note(const QString &path)
{
    if (path.isEmpty())
        return;
    const QString entry = normalized(path);
    QStringList list = paths();
    // Already the newest: nothing to write (a save of the document opened last comes here each time).
    if (!list.isEmpty() && list.first() == entry)
        return;
    list.removeAll(entry);
    list.prepend(entry);
    while (list.size() > kLimit)
        list.removeLast();
    store(list);
}

void remove(const QString &path)
{
    QStringList list = paths();
    if (list.removeAll(normalized(path)) > 0)
        store(list);
}

void replace(const QString &from, const QString &to)
{
    QStringList list = paths();
    const QString old = normalized(from);
    if (to.isEmpty() || !list.contains(old))
        return;
    const QString entry = normalized(to);
    list.removeAll(entry);
    list[list.indexOf(old)] = entry;
    store(list);
}

void clear()
{
    store({});
}

} // namespace RecentDocuments
