#include "MSPElement.h"

#include <QBuffer>
#include <QLocale>
#include <QSet>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <charconv>
#include <cmath>

MSPBindings::MSPBindings(std::initializer_list<MSPBinding> bindings) : m_bindings(bindings)
{
    for (int i = 0; i < m_bindings.size(); ++i) {
        if (!m_bindings[i].isAttribute)
            m_byName[m_bindings[i].name].append(i);
    }
}

namespace {

// Copies the element the reader stands on, whole, so that several fields can read it in turn.
QByteArray copyCurrentElement(QXmlStreamReader &reader)
{
    QByteArray copy;
    QXmlStreamWriter writer(&copy);
    int depth = 0;
    do {
        if (reader.isStartElement()) {
            ++depth;
            // The copy stands alone: namespaces are not carried over, names are what the bindings see.
            writer.writeStartElement(reader.name().toString());
            for (const QXmlStreamAttribute &attribute : reader.attributes())
                writer.writeAttribute(attribute.name().toString(), attribute.value().toString());
        } else if (reader.isEndElement()) {
            --depth;
            writer.writeEndElement();
        } else if (reader.isCharacters()) {
            writer.writeCharacters(reader.text().toString());
        }
        if (depth == 0)
            break;
        reader.readNext();
    } while (!reader.atEnd() && !reader.hasError());
    return copy;
}

} // namespace

void MSPMapping::readElement(MSPElement &object, QXmlStreamReader &reader)
{
    const MSPBindings &bindings = object.bindings();
    for (const MSPBinding &binding : bindings.all()) {
        if (!binding.isAttribute)
            continue;
        if (binding.name == QLatin1String("xmlns")) {
            // The default namespace comes as a declaration, not as an attribute.
            for (const QXmlStreamNamespaceDeclaration &declaration : reader.namespaceDeclarations()) {
                if (declaration.prefix().isEmpty())
                    binding.readAttribute(object, declaration.namespaceUri().toString());
            }
        } else if (reader.attributes().hasAttribute(binding.name)) {
            binding.readAttribute(object, reader.attributes().value(binding.name).toString());
        }
    }

    while (reader.readNextStartElement()) {
        const QList<int> matches = bindings.elementBindings(reader.name().toString());
        if (matches.isEmpty()) {
            reader.skipCurrentElement();
        } else if (matches.size() == 1) {
            bindings.all()[matches.first()].readElement(object, reader);
        } else {
            const QByteArray copy = copyCurrentElement(reader);
            for (int index : matches) {
                QXmlStreamReader again(copy);
                again.readNextStartElement();
                bindings.all()[index].readElement(object, again);
            }
        }
    }
}

bool MSPMapping::read(const QByteArray &text, MSPElement &root, QString *error)
{
    QXmlStreamReader reader(text);
    auto fail = [error](const QString &message) {
        if (error)
            *error = message;
        return false;
    };
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::DTD)
            return fail(QStringLiteral("The XML document has a document type declaration, which is not accepted."));
        if (token == QXmlStreamReader::StartElement)
            break;
    }
    if (reader.hasError())
        return fail(reader.errorString());
    if (!reader.isStartElement())
        return fail(QStringLiteral("The XML document has no root element."));

    readElement(root, reader);
    while (!reader.atEnd())
        reader.readNext();
    if (reader.hasError())
        return fail(QStringLiteral("%1 (line %2, column %3)")
                        .arg(reader.errorString())
                        .arg(reader.lineNumber())
                        .arg(reader.columnNumber()));
    return true;
}

void MSPMapping::writeElement(const MSPElement &object, const QString &name, QXmlStreamWriter &writer)
{
    writer.writeStartElement(name);
    const MSPBindings &bindings = object.bindings();
    for (const MSPBinding &binding : bindings.all()) {
        if (binding.isAttribute && binding.hasValue(object))
            binding.write(object, writer);
    }

    // Several fields may share one element name: the first that holds a value speaks for it.
    auto writeNamed = [&](const QString &childName) {
        for (int index : bindings.elementBindings(childName)) {
            const MSPBinding &binding = bindings.all()[index];
            if (binding.hasValue(object)) {
                binding.write(object, writer);
                return;
            }
        }
    };
    if (object.nodesOrder && !object.nodesOrder->isEmpty()) {
        for (const QString &childName : *object.nodesOrder)
            writeNamed(childName);
    } else {
        QSet<QString> written;
        for (const MSPBinding &binding : bindings.all()) {
            if (binding.isAttribute || written.contains(binding.name))
                continue;
            written.insert(binding.name);
            writeNamed(binding.name);
        }
    }
    writer.writeEndElement();
}

QByteArray MSPMapping::write(const MSPElement &root)
{
    if (!root.nodeName || root.nodeName->isEmpty())
        return {};
    QByteArray text("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n");
    QBuffer buffer(&text);
    buffer.open(QIODevice::WriteOnly | QIODevice::Append);
    QXmlStreamWriter writer(&buffer);
    writer.setAutoFormatting(true);
    writer.setAutoFormattingIndent(2);
    writeElement(root, *root.nodeName, writer);
    writer.writeEndDocument();
    if (writer.hasError())
        return {};
    buffer.close();
    return text;
}

namespace mspbind {

QString readText(QXmlStreamReader &reader)
{
    return reader.readElementText(QXmlStreamReader::SkipChildElements);
}

void writeTextElement(QXmlStreamWriter &writer, const QString &name, const QString &text)
{
    writer.writeTextElement(name, msptext::xmlSafe(text));
}

void writeAttributeValue(QXmlStreamWriter &writer, const QString &name, const QString &value)
{
    writer.writeAttribute(name, msptext::xmlSafe(value));
}

} // namespace mspbind

namespace msptext {

std::optional<qint64> readInteger(const QString &text)
{
    if (text == QLatin1String("true"))
        return 1;
    if (text == QLatin1String("false"))
        return 0;
    const QByteArray latin = text.toLatin1();
    const char *first = latin.constData();
    const char *last = first + latin.size();
    if (first != last && *first == '+') {
        ++first;
        if (first != last && *first == '-')
            return std::nullopt;
    }
    if (first == last || *first == '+')
        return std::nullopt;
    qint64 value = 0;
    const auto [end, code] = std::from_chars(first, last, value);
    if (code != std::errc() || end != last)
        return std::nullopt;
    return value;
}

std::optional<double> readReal(const QString &text)
{
    const QByteArray latin = text.toLatin1();
    const char *first = latin.constData();
    const char *last = first + latin.size();
    if (first != last && *first == '+') {
        ++first;
        if (first != last && *first == '-')
            return std::nullopt;
    }
    if (first == last || *first == '+')
        return std::nullopt;
    double value = 0;
    const auto [end, code] = std::from_chars(first, last, value);
    if (code != std::errc() || end != last || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString writeReal(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("0.0");
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QLatin1String(".0");
    return text;
}

QString xmlSafe(const QString &text)
{
    auto allowed = [](char32_t c) {
        return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
               || (c >= 0x10000 && c <= 0x10FFFF);
    };
    bool clean = true;
    for (char32_t c : text.toUcs4()) {
        if (!allowed(c)) {
            clean = false;
            break;
        }
    }
    if (clean)
        return text;
    QList<uint> kept;
    for (char32_t c : text.toUcs4()) {
        if (allowed(c))
            kept.append(c);
    }
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(kept.constData()), kept.size());
}

} // namespace msptext
