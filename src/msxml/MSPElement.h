#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>

class QXmlStreamReader;
class MSPXmlScanner;
class QXmlStreamWriter;
class MSPElement;
class ReadProgress;

// One field of an element class: the child element (or attribute) it stands for and how its value
// goes to and from XML. The same entry drives reading and writing.
struct MSPBinding
{
    QString name;
    bool isAttribute = false;
    // Reads the element the reader stands on (its start tag) up to its end tag into the field.
    std::function<void(MSPElement &owner, QXmlStreamReader &reader)> readElement;
    // The same from the fast reader.
    std::function<void(MSPElement &owner, MSPXmlScanner &scanner)> scanElement;
    std::function<void(MSPElement &owner, const QString &value)> readAttribute;
    std::function<bool(const MSPElement &owner)> hasValue;
    // Writes the field as one or more elements named `name`, or as an attribute.
    std::function<void(const MSPElement &owner, QXmlStreamWriter &writer)> write;
};

// The binding table of one element class, with an index by element name for reading.
class MSPBindings
{
public:
    MSPBindings(std::initializer_list<MSPBinding> bindings);

    const QList<MSPBinding> &all() const { return m_bindings; }
    // Positions of the element bindings with this name (several fields may share one element); null
    // when none has it. Looked up without copying the name, as reading does for every element.
    const QList<int> *elementBindings(QStringView name) const;
    // The first element binding of its name: written once for all fields that share the name.
    bool isFirstOfName(int index) const { return m_firstOfName.at(index); }

private:
    struct NameGroup
    {
        QString name;
        QList<int> bindings;
    };
    QList<MSPBinding> m_bindings;
    QList<bool> m_firstOfName;
    QList<NameGroup> m_groups;
    QHash<size_t, QList<int>> m_groupsByHash;
};

// Base of every element class of the Microsoft Project XML interchange format. Each child element the
// class knows is an optional field; `nodesOrder` decides which children are written, and in which order.
class MSPElement
{
public:
    virtual ~MSPElement() = default;

    std::optional<QString> nodeName;
    std::optional<QStringList> nodesOrder;

    virtual const MSPBindings &bindings() const = 0;

protected:
    MSPElement() = default;
};

// Reading and writing a tree of element objects as XML text.
class MSPMapping
{
public:
    // Fills `root` from the text. False, with a message in `error`, when the text is not well-formed
    // XML or carries a document type declaration (nothing in one is ever fetched or expanded). The root
    // element's own name plays no part; elements no binding names are skipped. `refused` tells a text
    // turned down for a form it uses (a document type declaration, an entity it does not declare) from
    // one that is not XML.
    // With `progress`, the share of the text read is told within its current stage; when it says
    // stop, the read ends at once and answers false without a message.
    static bool read(const QByteArray &text, MSPElement &root, QString *error = nullptr, bool *refused = nullptr,
                     ReadProgress *progress = nullptr);
    // The same with the general reader alone, which `read` leaves every text to that the fast reader
    // does not take.
    static bool readWithStreamReader(const QByteArray &text, MSPElement &root, QString *error = nullptr,
                                     bool *refused = nullptr, ReadProgress *progress = nullptr);

    template <class T>
    static std::shared_ptr<T> readDocument(const QByteArray &text, QString *error = nullptr, bool *refused = nullptr,
                                           ReadProgress *progress = nullptr)
    {
        auto root = std::make_shared<T>();
        if (!read(text, *root, error, refused, progress))
            return nullptr;
        return root;
    }

    // The XML declaration and the root element named by the root's `nodeName`; empty when it has none.
    static QByteArray write(const MSPElement &root);
    // The same with the root element named `name`; `trailingComment`, when not empty, is written as the
    // root's last child. Empty when the writer fails.
    // With `progress`, the elements two levels below the root written so far (the entries of the root's
    // lists) are told of `listEntries` within its current stage; when it says stop, the write ends at
    // once and answers nothing.
    static QByteArray write(const MSPElement &root, const QString &name, const QString &trailingComment,
                            ReadProgress *progress = nullptr, qint64 listEntries = 0);
    // The same as text, before it is encoded: a caller encodes it in pieces as it writes them.
    static QString writeText(const MSPElement &root, const QString &name, const QString &trailingComment,
                             ReadProgress *progress = nullptr, qint64 listEntries = 0);

    // Reads the children (and attributes) of the element the reader stands on into `object`.
    static void readElement(MSPElement &object, QXmlStreamReader &reader);
    static void scanElement(MSPElement &object, MSPXmlScanner &scanner);
    // Writes `object` as an element called `name`.
    static void writeElement(const MSPElement &object, const QString &name, QXmlStreamWriter &writer);

private:
    // The attributes and children of `object`, inside its start tag.
    static void writeContent(const MSPElement &object, QXmlStreamWriter &writer);
};

// The text forms of scalar fields.
namespace msptext {

// A plain decimal integer with an optional sign; "true" and "false" count as 1 and 0, as writers that
// type flags as booleans give them.
std::optional<qint64> readInteger(QStringView text);
// A decimal number.
std::optional<double> readReal(QStringView text);
// Shortest text that reads back to the same value; whole numbers keep ".0".
QString writeReal(double value);
// Characters XML 1.0 cannot carry are left out, so that the document stays well-formed.
QString xmlSafe(const QString &text);

} // namespace msptext

// Builders of binding entries, one per field kind; the kind follows from the field's type.
namespace mspbind {

void writeTextElement(QXmlStreamWriter &writer, const QString &name, const QString &text);
QString readText(QXmlStreamReader &reader);
QString scanText(MSPXmlScanner &scanner);

template <class C>
MSPBinding field(const QString &name, std::optional<QString> C::*member)
{
    MSPBinding b;
    b.name = name;
    b.readElement = [member](MSPElement &owner, QXmlStreamReader &reader) {
        static_cast<C &>(owner).*member = readText(reader);
    };
    b.scanElement = [member](MSPElement &owner, MSPXmlScanner &scanner) {
        static_cast<C &>(owner).*member = scanText(scanner);
    };
    b.hasValue = [member](const MSPElement &owner) { return (static_cast<const C &>(owner).*member).has_value(); };
    b.write = [member, name](const MSPElement &owner, QXmlStreamWriter &writer) {
        writeTextElement(writer, name, *(static_cast<const C &>(owner).*member));
    };
    return b;
}

template <class C>
MSPBinding field(const QString &name, std::optional<qint64> C::*member)
{
    MSPBinding b;
    b.name = name;
    b.readElement = [member](MSPElement &owner, QXmlStreamReader &reader) {
        static_cast<C &>(owner).*member = msptext::readInteger(readText(reader));
    };
    b.scanElement = [member](MSPElement &owner, MSPXmlScanner &scanner) {
        static_cast<C &>(owner).*member = msptext::readInteger(scanText(scanner));
    };
    b.hasValue = [member](const MSPElement &owner) { return (static_cast<const C &>(owner).*member).has_value(); };
    b.write = [member, name](const MSPElement &owner, QXmlStreamWriter &writer) {
        writeTextElement(writer, name, QString::number(*(static_cast<const C &>(owner).*member)));
    };
    return b;
}

template <class C>
MSPBinding field(const QString &name, std::optional<double> C::*member)
{
    MSPBinding b;
    b.name = name;
    b.readElement = [member](MSPElement &owner, QXmlStreamReader &reader) {
        static_cast<C &>(owner).*member = msptext::readReal(readText(reader));
    };
    b.scanElement = [member](MSPElement &owner, MSPXmlScanner &scanner) {
        static_cast<C &>(owner).*member = msptext::readReal(scanText(scanner));
    };
    b.hasValue = [member](const MSPElement &owner) { return (static_cast<const C &>(owner).*member).has_value(); };
    b.write = [member, name](const MSPElement &owner, QXmlStreamWriter &writer) {
        writeTextElement(writer, name, msptext::writeReal(*(static_cast<const C &>(owner).*member)));
    };
    return b;
}

template <class C, class T>
MSPBinding field(const QString &name, std::shared_ptr<T> C::*member)
{
    MSPBinding b;
    b.name = name;
    b.readElement = [member](MSPElement &owner, QXmlStreamReader &reader) {
        auto object = std::make_shared<T>();
        MSPMapping::readElement(*object, reader);
        static_cast<C &>(owner).*member = std::move(object);
    };
    b.scanElement = [member](MSPElement &owner, MSPXmlScanner &scanner) {
        auto object = std::make_shared<T>();
        MSPMapping::scanElement(*object, scanner);
        static_cast<C &>(owner).*member = std::move(object);
    };
    b.hasValue = [member](const MSPElement &owner) { return bool(static_cast<const C &>(owner).*member); };
    b.write = [member, name](const MSPElement &owner, QXmlStreamWriter &writer) {
        MSPMapping::writeElement(*(static_cast<const C &>(owner).*member), name, writer);
    };
    return b;
}

template <class C, class T>
MSPBinding field(const QString &name, QList<std::shared_ptr<T>> C::*member)
{
    MSPBinding b;
    b.name = name;
    b.readElement = [member](MSPElement &owner, QXmlStreamReader &reader) {
        auto object = std::make_shared<T>();
        MSPMapping::readElement(*object, reader);
        (static_cast<C &>(owner).*member).append(std::move(object));
    };
    b.scanElement = [member](MSPElement &owner, MSPXmlScanner &scanner) {
        auto object = std::make_shared<T>();
        MSPMapping::scanElement(*object, scanner);
        (static_cast<C &>(owner).*member).append(std::move(object));
    };
    b.hasValue = [member](const MSPElement &owner) { return !(static_cast<const C &>(owner).*member).isEmpty(); };
    b.write = [member, name](const MSPElement &owner, QXmlStreamWriter &writer) {
        for (const std::shared_ptr<T> &entry : static_cast<const C &>(owner).*member) {
            if (entry)
                MSPMapping::writeElement(*entry, name, writer);
        }
    };
    return b;
}

void writeAttributeValue(QXmlStreamWriter &writer, const QString &name, const QString &value);

template <class C>
MSPBinding attribute(const QString &name, std::optional<QString> C::*member)
{
    MSPBinding b;
    b.name = name;
    b.isAttribute = true;
    b.readAttribute = [member](MSPElement &owner, const QString &value) { static_cast<C &>(owner).*member = value; };
    b.hasValue = [member](const MSPElement &owner) { return (static_cast<const C &>(owner).*member).has_value(); };
    b.write = [member, name](const MSPElement &owner, QXmlStreamWriter &writer) {
        writeAttributeValue(writer, name, *(static_cast<const C &>(owner).*member));
    };
    return b;
}

} // namespace mspbind
