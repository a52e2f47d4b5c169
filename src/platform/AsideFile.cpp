#include "platform/AsideFile.h"

#include "platform/DiskSync.h"
#include "platform/Localized.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>

#include <unistd.h>

namespace AsideFile {

namespace {

// What marks a file beside the target as one of ours being written.
constexpr char kHiddenMark[] = ".exporting-";

QString couldNotWrite(const QString &target, const QString &reason)
{
    return TQLocalized::string(QStringLiteral("“%1” could not be written: %2")).arg(QFileInfo(target).fileName(), reason);
}

} // namespace

QString hiddenNameTemplate(const QString &target)
{
    const QFileInfo info(target);
    return info.absolutePath() + QLatin1String("/.") + info.fileName() + QLatin1String(kHiddenMark) + QLatin1String("XXXXXX");
}

QString create(const QString &target, QString *error)
{
    QTemporaryFile hidden(hiddenNameTemplate(QFileInfo(target).absoluteFilePath()));
    hidden.setAutoRemove(false);
    if (!hidden.open()) {
        if (error)
            *error = couldNotWrite(target, hidden.errorString());
        return {};
    }
    hidden.close();
    return hidden.fileName();
}

bool putInPlace(const QString &hidden, const QString &target, QString *error)
{
    const auto giveUp = [&](int code) {
        const QString reason = qt_error_string(code);
        QFile::remove(hidden);
        if (error)
            *error = couldNotWrite(target, reason);
        return false;
    };
    if (!DiskSync::sync(hidden))
        return giveUp(errno);
    // The hidden file was made for this user alone; the written one gets what a file written in place
    // would have: the permissions of the file it replaces, or the usual ones.
    const QFileDevice::Permissions permissions = QFileInfo::exists(target)
        ? QFile::permissions(target)
        : QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    QFile::setPermissions(hidden, permissions);
    // rename(2) replaces the target in one step: there is never a moment without a whole file.
    if (std::rename(QFile::encodeName(hidden).constData(), QFile::encodeName(target).constData()) != 0)
        return giveUp(errno);
    return true;
}

void removeLeftovers(const QString &folder)
{
    static const QRegularExpression ours(QStringLiteral("^\\..+%1[A-Za-z0-9]{6}$")
                                             .arg(QRegularExpression::escape(QLatin1String(kHiddenMark))));
    const QDateTime oldest = QDateTime::currentDateTime().addSecs(-kLeftoverAgeSecs);
    const QFileInfoList found =
        QDir(folder).entryInfoList({QStringLiteral(".*") + QLatin1String(kHiddenMark) + QLatin1Char('*')},
                                   QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &file : found) {
        // Only a plain file of this user's under our naming, untouched for long: never a link, a file of
        // another user's or one a write in another window may still be making.
        if (!ours.match(file.fileName()).hasMatch() || file.isSymLink() || !file.isFile()
            || file.ownerId() != uint(::geteuid()) || file.lastModified() >= oldest)
            continue;
        QFile::remove(file.absoluteFilePath());
    }
}

} // namespace AsideFile
