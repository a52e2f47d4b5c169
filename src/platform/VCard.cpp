/*
 * Reads vCard text into contacts, keeping what was read before an error. The text is unfolded into
 * logical lines, and each goes through parseLine(), which splits it into group, name, types and
 * raw value. A CardBuilder exists from a card's BEGIN to its END and gathers the properties in
 * between; group labels are put in place at the end, since they may come before or after the value
 * they name. Values stay escaped until they have been split into parts, so an escaped separator is
 * not taken for a real one. Malformed lines and surplus values are dropped without an error.
 */
#include "VCard.h"

#include "Localized.h"

#include <QFile>
#include <QHash>
#include <QSet>

namespace {

struct Property
{
    // Upper case, so that item1.TEL and ITEM1.X-ABLabel meet under one key; empty when the line
    // has no group.
    QString group;
    QString name; // upper case
    QHash<QString, QStringList> parameters; // upper-case name -> values as written
    QStringList types;                      // lower case
    QString value;                          // raw, still escaped
};

// Splits at separators that are not escaped with a backslash.
QStringList splitUnescaped(const QString &text, QChar separator)
{
    QStringList parts;
    QString current;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // An escaped pair is copied with its backslash, for unescape() to resolve in each part
        // later: a\;b;c gives a\;b and c. Empty text gives one empty part, never an empty list.
        if (c == QLatin1Char('\\') && i + 1 < text.size()) {
            current.append(c);
            current.append(text.at(++i));
        } else if (c == separator) {
            parts.append(current);
            current.clear();
        } else {
            current.append(c);
        }
    }
    parts.append(current);
    return parts;
}

// One pass takes each backslash together with the character after it, so an escaped backslash
// before an n stays a backslash and an n, where successive replacements could make a line break of
// it. A backslash at the very end is kept.
QString unescape(const QString &text)
{
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\\') || i + 1 >= text.size()) {
            result.append(c);
            continue;
        }
        const QChar next = text.at(++i);
        if (next == QLatin1Char('n') || next == QLatin1Char('N'))
            result.append(QLatin1Char('\n'));
        else
            result.append(next); // \, \; \\ and the odd \: give the character itself
    }
    return result;
}

// Parameter values may use the caret escapes of vCard 4 (^n, ^^, ^').
QString unescapeParameter(const QString &text)
{
    if (!text.contains(QLatin1Char('^')))
        return text;
    QString result;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A caret before anything else, or at the end, is kept as it is, and the next character is
        // then read normally. ^' stands for a double quote, which cannot itself appear inside a
        // quoted value.
        if (c == QLatin1Char('^') && i + 1 < text.size()) {
            const QChar next = text.at(i + 1);
            if (next == QLatin1Char('n')) {
                result.append(QLatin1Char('\n'));
                ++i;
                continue;
            }
            if (next == QLatin1Char('^') || next == QLatin1Char('\'')) {
                result.append(next == QLatin1Char('\'') ? QLatin1Char('"') : next);
                ++i;
                continue;
            }
        }
        result.append(c);
    }
    return result;
}

// name[;param[=value[,value]]]*:value, with quoted parameter values that may hold ; : and ,
bool parseLine(const QString &line, Property &property)
{
    // The name ends at the first semicolon or colon; a line with neither is no property. On false
    // the property may be partly filled, so the caller must drop it.
    qsizetype i = 0;
    const qsizetype n = line.size();
    while (i < n && line.at(i) != QLatin1Char(';') && line.at(i) != QLatin1Char(':'))
        ++i;
    if (i >= n)
        return false;
    QString name = line.left(i).trimmed();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0) {
        property.group = name.left(dot).toUpper();
        name = name.mid(dot + 1);
    }
    property.name = name.toUpper();
    if (property.name.isEmpty())
        return false;

    // Each round starts on a semicolon and reads one parameter; the inner loop leaves i on the
    // semicolon of the next one, on the colon before the value, or at the end of the line.
    while (i < n && line.at(i) == QLatin1Char(';')) {
        ++i;
        QString paramName;
        QStringList values;
        QString current;
        bool inQuotes = false;
        bool sawEquals = false;
        for (; i < n; ++i) {
            const QChar c = line.at(i);
            if (inQuotes) {
                if (c == QLatin1Char('"'))
                    inQuotes = false;
                else
                    current.append(c);
                continue;
            }
            if (c == QLatin1Char('"')) {
                inQuotes = true;
            } else if (c == QLatin1Char('=') && !sawEquals) {
                paramName = current.trimmed();
                current.clear();
                sawEquals = true;
            } else if (c == QLatin1Char(',') && sawEquals) {
                values.append(unescapeParameter(current));
                current.clear();
            } else if (c == QLatin1Char(';') || c == QLatin1Char(':')) {
                break;
            } else {
                current.append(c);
            }
        }
        if (inQuotes)
            return false;
        if (sawEquals) {
            values.append(unescapeParameter(current));
        } else {
            // vCard 2.1 writes bare types: TEL;WORK;VOICE:...
            paramName = QStringLiteral("TYPE");
            // A comma before an equals sign does not split here, but the TYPE loop below does
            // split it: TEL;WORK,VOICE: gives work and voice.
            values.append(current.trimmed());
        }
        paramName = paramName.toUpper();
        if (paramName == QLatin1String("TYPE")) {
            for (const QString &value : std::as_const(values)) {
                // A quoted list reads as one value: TYPE="work,voice".
                for (const QString &type : value.split(QLatin1Char(','))) {
                    const QString lower = type.trimmed().toLower();
                    if (!lower.isEmpty() && !property.types.contains(lower))
                        property.types.append(lower);
                }
            }
        }
        property.parameters[paramName].append(values);
    }
    if (i >= n || line.at(i) != QLatin1Char(':'))
        return false;
    property.value = line.mid(i + 1);
    return true;
}

// The type that says where a value belongs, not what kind of value it is.
QString labelFromTypes(const QStringList &types)
{
    // The words to pass over; types must already be in lower case to match. The types voice, work
    // give work, while pref alone gives an empty label.
    static const QSet<QString> generic{
        QStringLiteral("voice"), QStringLiteral("internet"), QStringLiteral("pref"),   QStringLiteral("x400"),
        QStringLiteral("msg"),   QStringLiteral("text"),     QStringLiteral("dom"),    QStringLiteral("intl"),
        QStringLiteral("postal"), QStringLiteral("parcel"),
    };
    for (const QString &type : types)
        if (!generic.contains(type))
            return type;
    return {};
}

QString part(const QStringList &parts, qsizetype index)
{
    // Trailing components may be left out of a value, so an index past the end reads as empty
    // rather than failing.
    return index < parts.size() ? unescape(parts.at(index)).trimmed() : QString();
}

// Gathers the properties of one card. Each value list has a list of groups beside it, index for
// index: whatever is appended to one must be matched in the other, with an empty group if there is
// none, or finish() would label the wrong entries.
class CardBuilder
{
public:
    explicit CardBuilder(qsizetype maxValues) : m_maxValues(maxValues) {}

    void add(const Property &p)
    {
        if (p.name == QLatin1String("N")) {
            // The first N wins, even a blank one, whereas FN and ORG take the first that is not
            // empty.
            if (m_sawName)
                return;
            m_sawName = true;
            const QStringList parts = splitUnescaped(p.value, QLatin1Char(';'));
            m_contact.familyName = part(parts, 0);
            m_contact.givenName = part(parts, 1);
        } else if (p.name == QLatin1String("FN")) {
            if (m_contact.fullName.isEmpty())
                m_contact.fullName = unescape(p.value).trimmed();
        } else if (p.name == QLatin1String("ORG")) {
            if (m_contact.organization.isEmpty())
                m_contact.organization = part(splitUnescaped(p.value, QLatin1Char(';')), 0);
        } else if (p.name == QLatin1String("TEL")) {
            QString number = unescape(p.value).trimmed();
            if (number.startsWith(QLatin1String("tel:"), Qt::CaseInsensitive))
                number = number.mid(4).trimmed();
            addValue(m_contact.phoneNumbers, m_phoneGroups, p, number);
        } else if (p.name == QLatin1String("EMAIL")) {
            addValue(m_contact.emailAddresses, m_emailGroups, p, unescape(p.value).trimmed());
        } else if (p.name == QLatin1String("ADR")) {
            if (m_contact.postalAddresses.size() >= m_maxValues)
                return;
            const QStringList parts = splitUnescaped(p.value, QLatin1Char(';'));
            VCardPostalAddress address;
            address.types = p.types;
            address.label = labelFromTypes(p.types);
            address.postOfficeBox = part(parts, 0);
            const QString extended = part(parts, 1);
            address.street = part(parts, 2);
            // Extended address Suite 5 and street 1 Main St become 1 Main St, Suite 5; either one
            // alone stands without a comma.
            if (!extended.isEmpty())
                address.street = address.street.isEmpty() ? extended : address.street + QStringLiteral(", ") + extended;
            address.city = part(parts, 3);
            address.state = part(parts, 4);
            address.postalCode = part(parts, 5);
            address.country = part(parts, 6);
            m_contact.postalAddresses.append(address);
            m_addressGroups.append(p.group);
        } else if (p.name == QLatin1String("X-ABLABEL") && !p.group.isEmpty()) {
            m_groupLabels.insert(p.group, unescape(p.value).trimmed());
        }
    }

    // Call once the card has ended: a label that follows its value in the file is known only then.
    // It replaces the label taken from the types.
    VCardContact finish()
    {
        applyGroupLabels(m_contact.phoneNumbers, m_phoneGroups);
        applyGroupLabels(m_contact.emailAddresses, m_emailGroups);
        applyGroupLabels(m_contact.postalAddresses, m_addressGroups);
        return m_contact;
    }

    bool isEmpty() const
    {
        // m_sawName makes a card with a blank N count as a contact; one with none of these
        // properties, a photo alone for example, is left out by the reader.
        return !m_sawName && m_contact.fullName.isEmpty() && m_contact.organization.isEmpty()
               && m_contact.phoneNumbers.isEmpty() && m_contact.emailAddresses.isEmpty()
               && m_contact.postalAddresses.isEmpty();
    }

private:
    void addValue(QList<VCardLabeledValue> &list, QStringList &groups, const Property &p, const QString &value)
    {
        if (list.size() >= m_maxValues)
            return;
        list.append(VCardLabeledValue{labelFromTypes(p.types), p.types, value});
        groups.append(p.group);
    }

    template<typename T>
    void applyGroupLabels(QList<T> &list, const QStringList &groups)
    {
        for (qsizetype i = 0; i < list.size() && i < groups.size(); ++i) {
            const auto it = m_groupLabels.constFind(groups.at(i));
            if (!groups.at(i).isEmpty() && it != m_groupLabels.constEnd() && !it->isEmpty())
                list[i].label = *it;
        }
    }

    qsizetype m_maxValues;
    VCardContact m_contact;
    bool m_sawName = false;
    QStringList m_phoneGroups, m_emailGroups, m_addressGroups;
    QHash<QString, QString> m_groupLabels;
};

QString errorText(const char *english)
{
    return TQLocalized::string(QString::fromUtf8(english));
}

} // namespace

QString VCardContact::displayName() const
{
    if (!fullName.trimmed().isEmpty())
        return fullName.trimmed();
    const QString names = (givenName + QLatin1Char(' ') + familyName).trimmed();
    return names.isEmpty() ? organization : names;
}

VCardReadResult VCardReader::readFile(const QString &path)
{
    return readFile(path, Limits());
}

VCardReadResult VCardReader::readFile(const QString &path, const Limits &limits)
{
    VCardReadResult result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = errorText("The contacts file could not be read.");
        return result;
    }
    if (file.size() > limits.maxFileBytes) {
        result.error = errorText("The contacts file is too large.");
        return result;
    }
    // Read one byte past the limit, so that a file that grows or reports no size is caught too.
    const QByteArray data = file.read(limits.maxFileBytes + 1);
    // An empty file that reads without an error passes on to read(), which reports that it holds
    // no contacts.
    if (data.isEmpty() && file.error() != QFileDevice::NoError) {
        result.error = errorText("The contacts file could not be read.");
        return result;
    }
    return read(data, limits);
}

VCardReadResult VCardReader::read(const QByteArray &data)
{
    return read(data, Limits());
}

VCardReadResult VCardReader::read(const QByteArray &data, const Limits &limits)
{
    VCardReadResult result;
    if (data.size() > limits.maxFileBytes) {
        result.error = errorText("The contacts file is too large.");
        return result;
    }
    QString text = QString::fromUtf8(data);
    // Left in place, the byte order mark would become part of the first property's name, and the
    // first BEGIN would not be recognised.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);

    std::optional<CardBuilder> card;
    int nesting = 0; // cards inside a card (vCard 2.1 AGENT) are skipped whole
    bool sawCard = false;
    QString logical;
    bool tooLong = false;

    auto handle = [&](const QString &line) -> bool {
        Property property;
        if (!parseLine(line, property))
            return true; // a malformed line is skipped
        const QString value = property.value.trimmed();
        if (property.name == QLatin1String("BEGIN") && value.compare(QLatin1String("VCARD"), Qt::CaseInsensitive) == 0) {
            sawCard = true;
            if (card)
                ++nesting;
            else
                card.emplace(limits.maxValuesPerContact);
            return true;
        }
        if (!card)
            return true;
        if (property.name == QLatin1String("END") && value.compare(QLatin1String("VCARD"), Qt::CaseInsensitive) == 0) {
            // This END closes an inner card. BEGIN, BEGIN, END, END takes nesting from 0 to 1 and
            // back to 0, and the last END closes the outer card.
            if (nesting > 0) {
                --nesting;
                return true;
            }
            if (!card->isEmpty())
                result.contacts.append(card->finish());
            card.reset();
            if (result.contacts.size() >= limits.maxContacts) {
                result.error = errorText("The contacts file holds too many contacts.");
                return false;
            }
            return true;
        }
        if (nesting == 0)
            card->add(property);
        return true;
    };

    // Unfolds physical lines (a line starting with a blank or tab continues the one before) and
    // hands each logical line over. A line longer than the limit (a huge photo, say) is dropped whole
    // without being held in memory.
    qsizetype pos = 0;
    const qsizetype size = text.size();
    bool stopped = false;
    // pos may equal size: text ending in a line break then gives one more, empty line, which
    // flushes the line before it.
    while (pos <= size && !stopped) {
        qsizetype end = pos;
        while (end < size && text.at(end) != QLatin1Char('\n') && text.at(end) != QLatin1Char('\r'))
            ++end;
        const QStringView physical = QStringView(text).mid(pos, end - pos);
        // CRLF must count as one break. Taken as two, it would put an empty line before a
        // continuation and end the property too early.
        if (end < size && text.at(end) == QLatin1Char('\r') && end + 1 < size && text.at(end + 1) == QLatin1Char('\n'))
            pos = end + 2;
        else
            pos = end + 1;

        const bool continuation = !physical.isEmpty()
                                  && (physical.at(0) == QLatin1Char(' ') || physical.at(0) == QLatin1Char('\t'));
        if (continuation) {
            // Once too long, the line stays dropped through all its continuations, until a line
            // that starts without a blank or tab sets tooLong anew.
            if (tooLong || logical.size() + physical.size() > limits.maxLineChars) {
                tooLong = true;
                logical.clear();
            } else {
                // Only the first blank marks the fold: TEL:12 followed by a line of one blank and
                // 34 gives TEL:1234.
                logical.append(physical.mid(1));
            }
            continue;
        }
        // A logical line is complete only when the next line proves not to continue it, so it is
        // handled one line late.
        if (!tooLong && !logical.isEmpty() && !handle(logical))
            stopped = true;
        logical.clear();
        tooLong = physical.size() > limits.maxLineChars;
        if (!tooLong)
            logical = physical.toString();
    }
    // Text without a final line break leaves its last line pending here.
    if (!stopped && !tooLong && !logical.isEmpty())
        handle(logical);
    // An error set by handle is kept. A card still open is not among the contacts, as its END
    // never came.
    if (result.ok()) {
        if (card)
            result.error = errorText("The contacts file ends inside a contact.");
        else if (!sawCard)
            result.error = errorText("The file holds no contacts.");
    }
    return result;
}
