/*
 * Collects the names a notice mentions and turns them into one localised sentence; each name is
 * counted, but only the first few are kept, so the text stays short.
 */
#include "MSPNotice.h"

#include "platform/Localized.h"

void MSPToldNames::add(const QString &name)
{
    // A name may be as long as a plan holds: the notice shows its start.
    constexpr qsizetype kShown = 60;
    ++m_count;
    // A name of 61 characters becomes its first 59 and an ellipsis, 60 in all.
    if (m_named.size() < kNamed)
        m_named.append(name.size() > kShown ? name.left(kShown - 1) + QChar(0x2026) : name);
}

QString MSPToldNames::line(const char *one, const char *several) const
{
    if (m_count == 0)
        return {};
    QStringList quotedNames;
    for (const QString &name : m_named)
        quotedNames.append(QStringLiteral("\u201c%1\u201d").arg(name));
    const QString names = quotedNames.join(QStringLiteral(", "));
    QString line = m_count == 1 ? TQLocalized::string(QString::fromUtf8(one)).arg(names)
                                : TQLocalized::string(QString::fromUtf8(several)).arg(m_count).arg(names);
    // Seven names added: five are quoted and the tail says 2 more.
    if (m_count > m_named.size())
        line += TQLocalized::string(QStringLiteral(" and %1 more.")).arg(m_count - m_named.size());
    else
        line += QLatin1Char('.');
    return line;
}
