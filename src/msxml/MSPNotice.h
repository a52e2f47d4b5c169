#pragma once

#include <QString>
#include <QStringList>

// The things of one kind that a notice after an import or an export tells of: how many there are, and
// the first few by name.
class MSPToldNames
{
public:
    // How many names a line shows; the rest are counted.
    static constexpr qsizetype kNamed = 5;

    void add(const QString &name);
    qsizetype count() const { return m_count; }
    // The localised sentence for one (%1 the name) or for several (%1 the count, %2 the names), the
    // names quoted, closed by how many more there are; empty when there are none.
    QString line(const char *one, const char *several) const;

private:
    qsizetype m_count = 0;
    QStringList m_named;
};
