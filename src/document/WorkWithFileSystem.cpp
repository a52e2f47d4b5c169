/*
 * These rules turn what a user types into baseline names and pass them to a BaselineStore. Callers
 * use names without the extension, which is added just before the store is asked to read, add or
 * remove. Saving repairs a name and then numbers it until it is free, while opening and deleting
 * accept only names the repair would leave unchanged. Nothing is kept between calls.
 */
#include "document/WorkWithFileSystem.h"

#include <QSet>

#include <climits>

namespace {

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The value of the digits at the start of text, saturating at INT_MAX; 0 when there are none.
qint64 leadingNumber(QStringView text)
{
    qint64 value = 0;
    for (QChar c : text) {
        if (!isAsciiDigit(c))
            break;
        // Capping at each digit keeps a long run from overflowing: the largest value before the
        // cap is 21474836479, which fits in qint64.
        value = std::min<qint64>(value * 10 + (c.unicode() - '0'), INT_MAX);
    }
    return value;
}

QString withExtension(const QString &name)
{
    return name + QLatin1Char('.') + WorkWithFileSystem::baselineExtension();
}

} // namespace

QString WorkWithFileSystem::baselineExtension()
{
    return QStringLiteral("vbin");
}

QStringList WorkWithFileSystem::baselinesWithDocument(const BaselineStore *document)
{
    return document ? document->baselines(false) : QStringList();
}

QByteArray WorkWithFileSystem::openBaseline(const QString &name, const BaselineStore *document)
{
    // A name with a separator or a leading dot is turned away here and never reaches the store.
    if (!document || !isPlainFileName(name))
        return {};
    return document->baselineData(withExtension(name));
}

bool WorkWithFileSystem::saveBaseline(const QString &name, BaselineStore *document,
                                      const QByteArray &data)
{
    const QString fileName = fileNameFromUserText(name);
    if (!document || fileName.isEmpty())
        return false;
    // Cleaning has to come before numbering: "A/B" becomes "A-B", which may itself be taken and
    // then becomes "A-B (1)".
    return document->addBaseline(data, withExtension(nameForBaseline(fileName, document)));
}

QString WorkWithFileSystem::nameForBaseline(const QString &name, const BaselineStore *document)
{
    if (!document)
        return name;
    const QStringList listed = document->baselines(false);
    // Listed without extensions, to match the form of the candidate.
    const QSet<QString> taken(listed.cbegin(), listed.cend());
    QString candidate = name;
    while (taken.contains(candidate))
        candidate = newNameToBaseLine(candidate);
    return candidate;
}

void WorkWithFileSystem::deleteBases(const QStringList &names, BaselineStore *document)
{
    if (!document)
        return;
    // A name that is not plain is skipped, and the rest are still removed.
    for (const QString &name : names)
        if (isPlainFileName(name))
            document->removeBaseline(withExtension(name));
}

QString WorkWithFileSystem::newNameToBaseLine(const QString &name)
{
    const QString firstNumbered = name + QStringLiteral(" (1)");
    const qsizetype length = name.size();
    if (length < 2 || name.back() != QLatin1Char(')'))
        return firstNumbered;
    // Starts just before the ")" and stops at the character before the digits: in "Plan (12)" it
    // goes from index 7 to 5, giving "Plan (13)".
    qsizetype position = length - 2;
    while (position >= 0 && isAsciiDigit(name.at(position)))
        --position;
    // Digits reach back to the start, as in "12)", which becomes "12) (1)".
    if (position < 0)
        return firstNumbered;
    // The character before the digits is replaced by "(", whatever it was.
    const qint64 number = leadingNumber(QStringView(name).mid(position + 1));
    // Zero stands for both no digits and a written zero, so "Plan ()" becomes "Plan () (1)".
    if (number == 0)
        return firstNumbered;
    return name.left(position) + QLatin1Char('(') + QString::number(number + 1) + QLatin1Char(')');
}

QString WorkWithFileSystem::newNameToFile(const QString &name)
{
    const QString firstNumbered = name + QStringLiteral(" 1");
    const qsizetype length = name.size();
    qsizetype position = length - 1;
    while (position >= 0 && isAsciiDigit(name.at(position)))
        --position;
    // Either the name is empty or all digits, so "2024" becomes "2024 1", or it does not end in a
    // digit.
    if (position < 0 || position == length - 1)
        return firstNumbered;
    const qint64 number = leadingNumber(QStringView(name).mid(position + 1));
    if (number == 0)
        return firstNumbered;
    QString prefix = name.left(position + 1);
    // Drops the one space that is added back below, so "Copy 9" and "Copy9" both give "Copy 10".
    if (prefix.endsWith(QLatin1Char(' ')))
        prefix.chop(1);
    return prefix + QLatin1Char(' ') + QString::number(number + 1);
}

QString WorkWithFileSystem::fileNameFromUserText(const QString &text)
{
    QString name;
    name.reserve(text.size());
    for (QChar c : text) {
        const bool separator = c == QLatin1Char('/') || c == QLatin1Char('\\');
        const bool control = c.unicode() < 0x20 || c.unicode() == 0x7f;
        name.append(separator || control ? QLatin1Char('-') : c);
    }
    // Counted after the replacement, so "../x" becomes "..-x" and then "-x"; a name of dots alone
    // ends up empty.
    qsizetype dots = 0;
    while (dots < name.size() && name.at(dots) == QLatin1Char('.'))
        ++dots;
    return name.mid(dots);
}

bool WorkWithFileSystem::isPlainFileName(const QString &name)
{
    // Works because cleaning a cleaned name changes nothing, so whatever saveBaseline stores
    // passes here.
    return !name.isEmpty() && fileNameFromUserText(name) == name;
}
