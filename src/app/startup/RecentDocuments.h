#pragma once

#include <QString>
#include <QStringList>

// The packages and files opened or saved lately, newest first. The list lives in the settings only,
// so every window's Open Recent and the next run read the same one.
namespace RecentDocuments {

constexpr int kLimit = 10;

// The newest kLimit entries at most, whatever the settings file holds.
QStringList paths();
// Puts the path (made absolute) at the front; an older entry of the same path goes.
void note(const QString &path);
void remove(const QString &path);
// The entry of `from`, when there is one, names `to` in its place.
void replace(const QString &from, const QString &to);
void clear();

} // namespace RecentDocuments
