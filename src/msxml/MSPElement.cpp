#include "MSPElement.h"

#include "MSPXmlScanner.h"

#include "platform/Localized.h"
#include "platform/ReadProgress.h"

#include <QBuffer>
#include <QLocale>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <charconv>
#include <limits>
#include <string_view>
#include <cmath>
#include <utility>

MSPBindings::MSPBindings(std::initializer_list<MSPBinding> bindings) : m_bindings(bindings)
{
    m_firstOfName.fill(false, m_bindings.size());
    for (int i = 0; i < m_bindings.size(); ++i) {
        if (m_bindings[i].isAttribute)
            continue;
        const QString &name = m_bindings[i].name;
        auto group = std::find_if(m_groups.begin(), m_groups.end(), [&](const NameGroup &g) { return g.name == name; });
        if (group == m_groups.end()) {
            m_firstOfName[i] = true;
            m_groupsByHash[qHash(QStringView(name))].append(int(m_groups.size()));
            m_groups.append({name, {i}});
        } else {
            group->bindings.append(i);
        }
    }
}

const QList<int> *MSPBindings::elementBindings(QStringView name) const
{
    const auto candidates = m_groupsByHash.constFind(qHash(name));
    if (candidates == m_groupsByHash.constEnd())
        return nullptr;
    for (int group : *candidates) {
        if (m_groups[group].name == name)
            return &m_groups[group].bindings;
    }
    return nullptr;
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
        const QList<int> *matches = bindings.elementBindings(reader.name());
        if (!matches) {
            reader.skipCurrentElement();
        } else if (matches->size() == 1) {
            bindings.all()[matches->first()].readElement(object, reader);
        } else {
            const QByteArray copy = copyCurrentElement(reader);
            for (int index : *matches) {
                QXmlStreamReader again(copy);
                again.readNextStartElement();
                bindings.all()[index].readElement(object, again);
            }
        }
    }
}

void MSPMapping::scanElement(MSPElement &object, MSPXmlScanner &scanner)
{
    const MSPBindings &bindings = object.bindings();
    for (const MSPBinding &binding : bindings.all()) {
        if (!binding.isAttribute)
            continue;
        const QByteArray name = binding.name.toLatin1();
        QString value;
        if (scanner.attribute(std::string_view(name.constData(), size_t(name.size())), &value))
            binding.readAttribute(object, value);
    }

    QString name;
    while (scanner.readNextStartElement()) {
        // Names the scanner takes are ASCII.
        const std::string_view bytes = scanner.name();
        name.resize(qsizetype(bytes.size()));
        for (size_t i = 0; i < bytes.size(); ++i)
            name[qsizetype(i)] = QLatin1Char(bytes[i]);
        const QList<int> *matches = bindings.elementBindings(name);
        if (!matches) {
            scanner.skipCurrentElement();
        } else if (matches->size() == 1) {
            bindings.all()[matches->first()].scanElement(object, scanner);
        } else {
            for (int index : *matches) {
                MSPXmlScanner again = scanner.again();
                again.readNextStartElement();
                bindings.all()[index].scanElement(object, again);
            }
            scanner.skipCurrentElement();
        }
    }
}

namespace {

// Remembers the first entity the text uses without declaring it; the reader then refuses the text.
class UndeclaredEntities : public QXmlStreamEntityResolver
{
public:
    QString first;
    QString resolveUndeclaredEntity(const QString &name) override
    {
        if (first.isEmpty())
            first = name;
        return {};
    }
};

} // namespace

namespace {

// The text as a device that tells how far the reader got. Stopped, it ends the reader with an error of
// its own: a device that merely runs dry leaves the reader waiting for more.
class ProgressBuffer : public QBuffer
{
public:
    explicit ProgressBuffer(ReadProgress *progress) : m_progress(progress) {}
    void setReader(QXmlStreamReader *reader) { m_reader = reader; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        if (m_progress && !m_progress->advance(pos(), size())) {
            if (m_reader && !m_reader->hasError())
                m_reader->raiseError(QStringLiteral("stopped"));
            return 0;
        }
        return QBuffer::readData(data, maxSize);
    }

private:
    ReadProgress *m_progress;
    QXmlStreamReader *m_reader = nullptr;
};

} // namespace

bool MSPMapping::read(const QByteArray &text, MSPElement &root, QString *error, bool *refused, ReadProgress *progress)
{
    if (refused)
        *refused = false;
    // Large files are nearly always plain UTF-8 without the forms the fast reader leaves out; it checks
    // the whole text before it fills anything, so `root` is filled by one reader or the other.
    MSPXmlScanner scanner(text);
    // The check passes over the text far faster than the filling: a fifth of the stage.
    const int first = progress ? progress->stageStart() : 0;
    const int last = progress ? progress->stageEnd() : 0;
    const int checked = first + (last - first) / 5;
    if (progress) {
        progress->stage(first, checked);
        scanner.setProgress(progress);
    }
    const bool wellFormed = scanner.wellFormed();
    if (progress) {
        if (progress->stopped())
            return false;
        progress->stage(checked, last);
    }
    if (wellFormed) {
        scanner.readNextStartElement();
        scanElement(root, scanner);
        return !(progress && progress->stopped());
    }
    return readWithStreamReader(text, root, error, refused, progress);
}

bool MSPMapping::readWithStreamReader(const QByteArray &text, MSPElement &root, QString *error, bool *refused,
                                      ReadProgress *progress)
{
    // Read through a device: the reader then decodes a few kilobytes at a time instead of the whole
    // file into one string twice its size, which grew the import faster than the file.
    ProgressBuffer device(progress);
    device.setData(text);
    device.open(QIODevice::ReadOnly);
    QXmlStreamReader reader(&device);
    device.setReader(&reader);
    UndeclaredEntities entities;
    reader.setEntityResolver(&entities);
    if (refused)
        *refused = false;
    // A read told to stop ends the text early: that is no fault of the file.
    auto fail = [error, progress](const QString &message) {
        if (error && !(progress && progress->stopped()))
            *error = message;
        return false;
    };
    // Where the reader stopped, so that a person can find the fault in the file.
    auto failAtLine = [&](const QString &message) {
        return fail(TQLocalized::string(QStringLiteral("Line %1, column %2: %3"))
                        .arg(reader.lineNumber())
                        .arg(reader.columnNumber())
                        .arg(message));
    };
    // Forms the text may use as XML, but which are not taken: said as such, not as a fault of the text.
    auto refuse = [&](const QString &message) {
        if (refused && !(progress && progress->stopped()))
            *refused = true;
        return failAtLine(message);
    };
    auto readerFailure = [&] {
        if (!entities.first.isEmpty())
            return refuse(TQLocalized::string(QStringLiteral("The XML document uses the entity “&%1;”, which it does not "
                                                             "declare; only the five entities of XML itself are accepted."))
                              .arg(entities.first));
        return failAtLine(reader.errorString());
    };
    const auto stopped = [progress] { return progress && progress->stopped(); };
    while (!reader.atEnd() && !stopped()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::DTD)
            return refuse(TQLocalized::string(
                QStringLiteral("The XML document has a document type declaration, which is not accepted.")));
        if (token == QXmlStreamReader::StartElement)
            break;
    }
    if (stopped())
        return false;
    if (reader.hasError())
        return readerFailure();
    if (!reader.isStartElement())
        return fail(TQLocalized::string(QStringLiteral("The XML document has no root element.")));

    readElement(root, reader);
    while (!reader.atEnd() && !stopped())
        reader.readNext();
    if (reader.hasError())
        return readerFailure();
    return !(progress && progress->stopped());
}

namespace {

// The write under way on this thread, when it tells its progress: the bindings' writers reach
// writeElement without it, so it is kept here for the length of one write.
struct WriteProgress
{
    ReadProgress *progress = nullptr;
    qint64 total = 0;
    qint64 written = 0; // elements two levels below the root
    int depth = 1;      // the root's
};
thread_local WriteProgress *t_writeProgress = nullptr;

// Told every this many entries: often enough that a stop is heard at once, rarely enough to cost nothing.
constexpr qint64 kEntriesPerReport = 64;

} // namespace

void MSPMapping::writeElement(const MSPElement &object, const QString &name, QXmlStreamWriter &writer)
{
    WriteProgress *told = t_writeProgress;
    if (told && told->progress->stopped())
        return;
    if (told)
        ++told->depth;
    writer.writeStartElement(name);
    writeContent(object, writer);
    writer.writeEndElement();
    if (told && told->depth-- == 3 && ++told->written % kEntriesPerReport == 0)
        told->progress->advance(told->written, told->total);
}

void MSPMapping::writeContent(const MSPElement &object, QXmlStreamWriter &writer)
{
    const MSPBindings &bindings = object.bindings();
    for (const MSPBinding &binding : bindings.all()) {
        if (binding.isAttribute && binding.hasValue(object))
            binding.write(object, writer);
    }

    // Several fields may share one element name: the first that holds a value speaks for it.
    auto writeNamed = [&](const QString &childName) {
        const QList<int> *matches = bindings.elementBindings(childName);
        if (!matches)
            return;
        for (int index : *matches) {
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
        for (int i = 0; i < bindings.all().size(); ++i) {
            if (bindings.isFirstOfName(i))
                writeNamed(bindings.all()[i].name);
        }
    }
}

QByteArray MSPMapping::write(const MSPElement &root)
{
    if (!root.nodeName || root.nodeName->isEmpty())
        return {};
    return write(root, *root.nodeName, QString());
}

QByteArray MSPMapping::write(const MSPElement &root, const QString &name, const QString &trailingComment,
                             ReadProgress *progress, qint64 listEntries)
{
    return writeText(root, name, trailingComment, progress, listEntries).toUtf8();
}

QString MSPMapping::writeText(const MSPElement &root, const QString &name, const QString &trailingComment,
                              ReadProgress *progress, qint64 listEntries)
{
    if (name.isEmpty())
        return {};
    WriteProgress told{progress, listEntries};
    struct Restore
    {
        WriteProgress *outer;
        ~Restore() { t_writeProgress = outer; }
    } restore{std::exchange(t_writeProgress, progress ? &told : nullptr)};
    // The auto-formatting writer starts the root on a line of its own.
    QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>");
    // Written as text and encoded once: much faster than encoding every piece into a device.
    QXmlStreamWriter writer(&text);
    writer.setAutoFormatting(true);
    writer.setAutoFormattingIndent(2);
    writer.writeStartElement(name);
    writeContent(root, writer);
    if (!trailingComment.isEmpty()) {
        // A comment may hold neither "--" nor end with "-".
        QString comment = msptext::xmlSafe(trailingComment);
        while (comment.contains(QLatin1String("--")))
            comment.replace(QLatin1String("--"), QLatin1String("-"));
        if (comment.endsWith(QLatin1Char('-')))
            comment += QLatin1Char(' ');
        writer.writeComment(comment);
    }
    writer.writeEndElement();
    writer.writeEndDocument();
    if (writer.hasError() || (progress && progress->stopped()))
        return {};
    return text;
}

namespace mspbind {

QString readText(QXmlStreamReader &reader)
{
    return reader.readElementText(QXmlStreamReader::SkipChildElements);
}

QString scanText(MSPXmlScanner &scanner)
{
    return scanner.readElementText();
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

namespace {

// The text as ASCII, in `buffer` when it fits and in `spill` otherwise; nothing when it holds another
// character.
std::optional<std::string_view> latin(QStringView text, char *buffer, qsizetype size, std::string &spill)
{
    if (text.size() > size) {
        spill.resize(size_t(text.size()));
        buffer = spill.data();
    }
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c > 0x7f)
            return std::nullopt;
        buffer[i] = char(c);
    }
    return std::string_view(buffer, size_t(text.size()));
}

// Plain decimal text only: "+5" reads like "5"; "+-5", a lone sign, spaces or trailing text do not read.
template <typename Number>
std::optional<Number> readDecimal(QStringView text)
{
    char buffer[128] = {};
    std::string spill;
    std::optional<std::string_view> plain = latin(text, buffer, sizeof buffer, spill);
    if (!plain)
        return std::nullopt;
    std::string_view number = *plain;
    if (!number.empty() && number.front() == '+') {
        number.remove_prefix(1);
        if (!number.empty() && number.front() == '-')
            return std::nullopt;
    }
    if (number.empty() || number.front() == '+')
        return std::nullopt;
    Number value = 0;
    const char *last = number.data() + number.size();
    const auto [end, code] = std::from_chars(number.data(), last, value);
    if (end != last)
        return std::nullopt;
    // A whole number past the type's range is read as its nearest end, so that what the import does
    // with an out-of-range value (renumber a UID, hold a percentage) is done and told, rather than the
    // value taken for missing.
    if constexpr (std::is_integral_v<Number>) {
        if (code == std::errc::result_out_of_range)
            return number.front() == '-' ? std::numeric_limits<Number>::min() : std::numeric_limits<Number>::max();
    }
    if (code != std::errc())
        return std::nullopt;
    if constexpr (std::is_floating_point_v<Number>) {
        if (!std::isfinite(value))
            return std::nullopt;
    }
    return value;
}

} // namespace

std::optional<qint64> readInteger(QStringView text)
{
    if (text == QLatin1String("true"))
        return 1;
    if (text == QLatin1String("false"))
        return 0;
    return readDecimal<qint64>(text);
}

std::optional<double> readReal(QStringView text)
{
    return readDecimal<double>(text);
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
    // Nearly every text is plain: check its code units before decoding anything.
    bool clean = true;
    for (QChar unit : text) {
        const char16_t c = unit.unicode();
        if ((c < 0x20 && c != 0x9 && c != 0xA && c != 0xD) || (c >= 0xD800 && c <= 0xDFFF) || c > 0xFFFD) {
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
