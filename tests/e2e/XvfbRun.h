#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>

namespace e2e {

// xvfb-run's arguments for one run on a screen of the given size ("1280x800x24"). With -a it takes the
// first free display from its start number on; two runs started together from the same number both
// took one display, and one of them found no server. Each test process starts from a number of its own.
inline QStringList xvfbRunArguments(const QString &screen, const QStringList &command)
{
    const int start = 200 + int(QCoreApplication::applicationPid() % 5000);
    return QStringList{QStringLiteral("-a"), QStringLiteral("-n"), QString::number(start), QStringLiteral("-s"),
                       QStringLiteral("-screen 0 ") + screen}
        + command;
}

} // namespace e2e
