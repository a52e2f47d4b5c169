#include "UserDefaults.h"

#include "Log.h"
#include "platform/Localized.h"
#include "platform/NotificationCenter.h"
#include "platform/OwnFolderFile.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QFileInfo>
#include <QMap>
#include <QObject>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Far above anything the program writes (ten recent paths, a window frame per saved package, lists of
// columns and tool bar items), and the bound of any text read from a file: QSettings reads the whole
// file at the start, and a value of tens of megabytes, read as a list at each comma, took gigabytes.
constexpr qint64 kMaxFileBytes = 1048576;

// Where QSettings() keeps the application's settings: an INI file named after the application in a
// folder named after the organisation, in the user's configuration folder.
QString applicationSettingsPath()
{
    QString organization = QCoreApplication::organizationName();
    if (organization.isEmpty())
        organization = QStringLiteral("Unknown Organization");
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QLatin1Char('/') + organization
        + QLatin1Char('/') + QCoreApplication::applicationName() + QStringLiteral(".conf");
}

// QSettings reads the file and may take its QLockFile beside it with a plain open, which waits for ever
// on a pipe. So a link under either name is removed unread (the settings written next take its place),
// and anything else there that is not a file keeps the settings in memory for this run: false, with the
// reason.
bool clearSettingsFile(const QString &path, QString *refusal)
{
    return OwnFolderFile::clearForWriting(path, refusal)
        && OwnFolderFile::clearForWriting(path + QStringLiteral(".lock"), refusal);
}

// A settings file larger than the program ever writes is moved aside before anything reads it, and the
// settings start afresh; the log says where it went, so that it can be looked at or put back.
void setAsideIfTooLarge(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isFile() || info.size() <= kMaxFileBytes)
        return;
    const QString aside = path + QStringLiteral(".set-aside");
    // rename() replaces one set aside before, and moves a link rather than what it leads to.
    if (std::rename(QFile::encodeName(path).constData(), QFile::encodeName(aside).constData()) == 0)
        TQPrintLog::printLog(QStringLiteral("The settings file %1 is larger than %2 bytes; it was moved to %3 and "
                                            "the settings start afresh.")
                                 .arg(path)
                                 .arg(kMaxFileBytes)
                                 .arg(aside));
    else
        TQPrintLog::printLog(QStringLiteral("The settings file %1 is larger than %2 bytes and could not be moved aside.")
                                 .arg(path)
                                 .arg(kMaxFileBytes));
}

int &readFailureForTesting()
{
    static int code = 0;
    return code;
}

// Reads the settings file through before QSettings does: QSettings takes a file it cannot read (no
// permission, an I/O error on a network home) for an empty one, and the settings written next would
// replace what it holds. False, with the reason, when it cannot be read.
bool readable(const QString &path, QString *reason)
{
    int code = readFailureForTesting();
    if (code == 0) {
        // Not waiting on a pipe put there since it was looked at.
        const int descriptor =
            ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (descriptor < 0) {
            code = errno == ENOENT ? 0 : errno;
        } else {
            char buffer[65536];
            qint64 total = 0;
            while (total <= kMaxFileBytes) {
                const ssize_t count = ::read(descriptor, buffer, sizeof buffer);
                if (count < 0 && errno == EINTR)
                    continue;
                if (count < 0)
                    code = errno;
                if (count <= 0)
                    break;
                total += count;
            }
            ::close(descriptor);
        }
    }
    if (code == 0)
        return true;
    *reason = TQLocalized::string(QStringLiteral("“%1” could not be read: %2"))
                  .arg(path, QString::fromLocal8Bit(std::strerror(code)));
    return false;
}

// Makes the folder the settings file goes in; false, with the reason, when it cannot be made.
bool makeFolder(const QString &folder, QString *reason)
{
    std::error_code made;
    std::filesystem::create_directories(std::filesystem::path(QFile::encodeName(folder).toStdString()), made);
    if (!made)
        return true;
    *reason = TQLocalized::string(QStringLiteral("The folder “%1” for the settings could not be made: %2"))
                  .arg(folder, QString::fromLocal8Bit(made.message()));
    return false;
}

// Every value read from `path` by QSettings, which writes nothing back (no value is set on it).
QVariantMap readValues(const QString &path)
{
    QVariantMap values;
    const QSettings settings(path, QSettings::IniFormat);
    for (const QString &key : settings.allKeys())
        values.insert(key, settings.value(key));
    return values;
}

bool isHexDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// A key or a section name as the INI reader takes it: a slash is a backslash there, and what is
// neither a letter, a digit nor one of _-. is written %XX (%UXXXX beyond Latin-1).
void appendKey(QByteArray &out, QStringView key)
{
    for (const QChar c : key) {
        const char16_t unit = c.unicode();
        if (unit == u'/') {
            out += '\\';
        } else if ((unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z') || (unit >= u'0' && unit <= u'9')
                   || unit == u'_' || unit == u'-' || unit == u'.') {
            out += char(unit);
        } else if (unit <= 0xff) {
            out += '%' + QByteArray::number(unit, 16).toUpper().rightJustified(2, '0');
        } else {
            out += "%U" + QByteArray::number(unit, 16).toUpper().rightJustified(4, '0');
        }
    }
}

// One value as the INI reader turns it back into the value: the markers it knows for bytes, lists
// and typed values, and a text that begins with @ doubled there.
QString valueText(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::UnknownType:
        return QStringLiteral("@Invalid()");
    case QMetaType::QByteArray:
        return QStringLiteral("@ByteArray(") + QString::fromLatin1(value.toByteArray()) + QLatin1Char(')');
    case QMetaType::QString: {
        const QString text = value.toString();
        return text.startsWith(QLatin1Char('@')) ? QLatin1Char('@') + text : text;
    }
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return value.toString();
    case QMetaType::Double:
    case QMetaType::Float:
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    default:
        break;
    }
    QByteArray bytes;
    {
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        stream.setVersion(QDataStream::Qt_4_0);
        stream << value;
    }
    return QStringLiteral("@Variant(") + QString::fromLatin1(bytes) + QLatin1Char(')');
}

// What the reader takes as it stands when not between quotes: a text with none of the characters the
// format uses, nor space at either end.
bool standsUnquoted(QStringView text)
{
    if (text.isEmpty() || text.front().isSpace() || text.back().isSpace())
        return false;
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        if (unit < 0x20 || unit == 0x7f || unit == u',' || unit == u';' || unit == u'"' || unit == u'=' || unit == u'#'
            || unit == u'\\' || unit == u'\'')
            return false;
    }
    return true;
}

void appendUtf8(QByteArray &out, QStringView text)
{
    qsizetype run = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text.at(i).unicode();
        if (unit >= 0x80)
            continue;
        if (run < i)
            out += text.mid(run, i - run).toUtf8();
        out += char(unit);
        run = i + 1;
    }
    if (run < text.size())
        out += text.mid(run).toUtf8();
}

// A text as it stands, or between quotes, where commas, semicolons and spaces at either end are the
// text's own. A control character is escaped in hex; a hex digit right after one is escaped too, or it
// would be read as a part of it.
void appendText(QByteArray &out, QStringView text)
{
    if (standsUnquoted(text)) {
        appendUtf8(out, text);
        return;
    }
    out += '"';
    bool escapeHexDigit = false;
    qsizetype run = 0;
    const auto escape = [&](qsizetype at, const char *escaped) {
        appendUtf8(out, text.mid(run, at - run));
        out += escaped;
        run = at + 1;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const char16_t unit = c.unicode();
        if (escapeHexDigit && isHexDigit(c)) {
            escape(i, ("\\x" + QByteArray::number(unit, 16)).constData());
            continue;
        }
        escapeHexDigit = false;
        switch (unit) {
        case u'\\': escape(i, "\\\\"); break;
        case u'"': escape(i, "\\\""); break;
        case u'\a': escape(i, "\\a"); break;
        case u'\b': escape(i, "\\b"); break;
        case u'\f': escape(i, "\\f"); break;
        case u'\n': escape(i, "\\n"); break;
        case u'\r': escape(i, "\\r"); break;
        case u'\t': escape(i, "\\t"); break;
        case u'\v': escape(i, "\\v"); break;
        default:
            if (unit < 0x20 || unit == 0x7f) {
                escape(i, ("\\x" + QByteArray::number(unit, 16)).constData());
                escapeHexDigit = true;
            }
        }
    }
    appendUtf8(out, text.mid(run));
    out += '"';
}

// A list item of text, as valueText gives it, without a copy of the text.
void appendListText(QByteArray &out, const QString &text)
{
    if (text.startsWith(QLatin1Char('@')))
        appendText(out, QLatin1Char('@') + text);
    else
        appendText(out, text);
}

void appendValue(QByteArray &out, const QVariant &value)
{
    const int type = value.typeId();
    if (type != QMetaType::QStringList && type != QMetaType::QVariantList) {
        appendText(out, valueText(value));
        return;
    }
    // The reader has no empty list: nothing comes back as one.
    const qsizetype count = type == QMetaType::QStringList ? value.toStringList().size() : value.toList().size();
    if (count == 0) {
        out += "@Invalid()";
        return;
    }
    // Written item by item into one buffer: a list of many thousand items stays quick to write.
    if (type == QMetaType::QStringList) {
        const QStringList items = value.toStringList();
        for (qsizetype i = 0; i < items.size(); ++i) {
            if (i > 0)
                out += ", ";
            appendListText(out, items.at(i));
        }
        return;
    }
    const QVariantList items = value.toList();
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (i > 0)
            out += ", ";
        appendText(out, valueText(items.at(i)));
    }
}

std::unique_ptr<UserDefaults> &standardInstance()
{
    static std::unique_ptr<UserDefaults> instance;
    return instance;
}

QString &standardFile()
{
    static QString path;
    return path;
}

} // namespace

UserDefaults &UserDefaults::standardUserDefaults()
{
    auto &instance = standardInstance();
    if (!instance)
        instance = standardFile().isEmpty() ? std::make_unique<UserDefaults>()
                                            : std::make_unique<UserDefaults>(standardFile());
    return *instance;
}

void UserDefaults::setStandardFileForTesting(const QString &iniFilePath)
{
    standardFile() = iniFilePath;
    standardInstance().reset();
}

UserDefaults::UserDefaults() : UserDefaults(applicationSettingsPath())
{
}

void UserDefaults::failReadsForTesting(int code)
{
    readFailureForTesting() = code;
}

UserDefaults::UserDefaults(const QString &iniFilePath)
    : m_filePath(iniFilePath), m_writeContext(std::make_unique<QObject>())
{
    setAsideIfTooLarge(m_filePath);
    // Copies that runs killed while writing left beside the file.
    OwnFolderFile::removeLeftovers(m_filePath);
    QString refusal;
    if (clearSettingsFile(m_filePath, &refusal))
        readFile();
    else
        refuse(refusal);
}

UserDefaults::~UserDefaults()
{
    // At the end of the run nobody is left to tell but the log (the notification centre may be gone).
    m_failureTold = true;
    m_refusalTold = true;
    if (m_changed.isEmpty() || (m_refusal.isEmpty() && write()))
        return;
    TQPrintLog::printLog(QStringLiteral("The settings could not be saved: %1")
                             .arg(m_refusal.isEmpty() ? m_lastWriteError : m_refusal));
}

void UserDefaults::refuse(const QString &reason)
{
    m_refusal = reason;
    if (std::exchange(m_refusalTold, true))
        return;
    qWarning("The settings are kept for this run only: %s", qUtf8Printable(reason));
    const QString told = reason + QStringLiteral("\n\n")
        + TQLocalized::string(QStringLiteral("It is left as it is: the program goes on with this run's settings (Open "
                                             "Recent, the windows' places and the other preferences) and does not save "
                                             "them."));
    // From the event loop: the settings are first read while the program starts, before anyone listens.
    QTimer::singleShot(0, m_writeContext.get(), [told] {
        NotificationCenter::defaultCenter().postNotification(kKeptForThisRunNotification, told);
    });
}

QString UserDefaults::normalizedKey(const QString &key)
{
    if (!key.contains(QLatin1Char('/')))
        return key;
    return key.split(QLatin1Char('/'), Qt::SkipEmptyParts).join(QLatin1Char('/'));
}

UserDefaults::FileStamp UserDefaults::stampOf(const QString &path)
{
    // Only a regular file is ours to read: a link put there is replaced, never read through.
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return {};
    return {qint64(status.st_size), qint64(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec,
            quint64(status.st_ino)};
}

void UserDefaults::readFile()
{
    m_stamp = stampOf(m_filePath);
    m_values.clear();
    if (m_stamp.size < 0)
        return;
    // A file that cannot be read is kept as it is: nothing is written over it in this run.
    if (QString reason; !readable(m_filePath, &reason))
        refuse(reason);
    else
        m_values = readValues(m_filePath);
}

QByteArray UserDefaults::iniText(const QVariantMap &values)
{
    // A key's first part is its section; keys of none (and of a part named as the reader's own
    // section) go under [General], first.
    QMap<QString, QList<QVariantMap::const_iterator>> sections;
    QList<QVariantMap::const_iterator> general;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const qsizetype slash = it.key().indexOf(QLatin1Char('/'));
        const QString section = slash < 0 ? QString() : it.key().left(slash);
        if (section.isEmpty() || section == QLatin1String("General"))
            general.append(it);
        else
            sections[section].append(it);
    }
    QByteArray out;
    const auto appendSection = [&out](const QString &name, const QList<QVariantMap::const_iterator> &entries,
                                      qsizetype skip) {
        if (!out.isEmpty())
            out += '\n';
        out += '[';
        appendKey(out, name);
        out += "]\n";
        for (const auto &entry : entries) {
            appendKey(out, QStringView(entry.key()).mid(skip));
            out += '=';
            appendValue(out, entry.value());
            out += '\n';
        }
    };
    if (!general.isEmpty())
        appendSection(QStringLiteral("General"), general, 0);
    for (auto it = sections.cbegin(); it != sections.cend(); ++it)
        appendSection(it.key(), it.value(), it.key().size() + 1);
    return out;
}

void UserDefaults::changed(const QString &key)
{
    m_changed.insert(key);
    if (!m_refusal.isEmpty() || std::exchange(m_writeScheduled, true))
        return;
    // Written from the event loop, once for the changes made meanwhile.
    QTimer::singleShot(0, m_writeContext.get(), [this] {
        if (m_writeScheduled)
            synchronize();
    });
}

bool UserDefaults::write()
{
    m_writeScheduled = false;
    if (!m_refusal.isEmpty())
        return false;
    // Another program (a second Velmora) wrote the file since: its values stay, under ours.
    if (const FileStamp now = stampOf(m_filePath); !(now == m_stamp) && now.size >= 0 && now.size <= kMaxFileBytes) {
        if (QString reason; !readable(m_filePath, &reason)) {
            refuse(reason);
            return false;
        }
        QVariantMap merged = readValues(m_filePath);
        for (const QString &key : std::as_const(m_changed)) {
            merged.remove(key);
            if (m_values.contains(key))
                merged.insert(key, m_values.value(key));
        }
        m_values = merged;
    }
    QString error;
    if (!makeFolder(QFileInfo(m_filePath).absolutePath(), &error)
        || !OwnFolderFile::write(m_filePath, iniText(m_values), &error)) {
        m_lastWriteError = error;
        if (!std::exchange(m_failureTold, true)) {
            // Only a file that stands there keeps anything; with no folder or no file, none is spoken of.
            const QString saved = TQLocalized::string(QStringLiteral(
                "Open Recent, the windows' places and the other preferences of this run are saved with the next "
                "change that can be written."));
            const QString told = error + QStringLiteral("\n\n")
                + (stampOf(m_filePath).size >= 0
                       ? TQLocalized::string(QStringLiteral("The settings file keeps what it held before."))
                           + QLatin1Char(' ') + saved
                       : saved);
            NotificationCenter::defaultCenter().postNotification(kWriteFailedNotification, told);
        }
        return false;
    }
    m_stamp = stampOf(m_filePath);
    m_changed.clear();
    m_lastWriteError.clear();
    m_failureTold = false;
    return true;
}

void UserDefaults::registerDefaults(const QVariantMap &defaults)
{
    for (auto it = defaults.cbegin(); it != defaults.cend(); ++it)
        m_registered.insert(it.key(), it.value());
}

QVariant UserDefaults::objectForKey(const QString &key) const
{
    const auto stored = m_values.constFind(normalizedKey(key));
    if (stored != m_values.cend())
        return *stored;
    return m_registered.value(key);
}

void UserDefaults::setObject(const QVariant &value, const QString &key)
{
    if (!value.isValid()) {
        removeObjectForKey(key);
        return;
    }
    const QString stored = normalizedKey(key);
    // A date goes in as UTC: the file's stream format has no room for a zone, and Qt reads a value
    // written with one back through a call it refuses, with a warning at every start.
    if (value.typeId() == QMetaType::QDateTime)
        m_values.insert(stored, value.toDateTime().toUTC());
    else
        m_values.insert(stored, value);
    changed(stored);
}

void UserDefaults::removeObjectForKey(const QString &key)
{
    // As QSettings does: the key and every key under it.
    const QString stored = normalizedKey(key);
    const QString prefix = stored + QLatin1Char('/');
    for (auto it = m_values.lowerBound(stored); it != m_values.end();) {
        if (it.key() != stored && !it.key().startsWith(prefix)) {
            if (it.key() > prefix)
                break;
            ++it;
            continue;
        }
        changed(it.key());
        it = m_values.erase(it);
    }
}

bool UserDefaults::contains(const QString &key) const
{
    return m_values.contains(normalizedKey(key)) || m_registered.contains(key);
}

bool UserDefaults::boolForKey(const QString &key) const
{
    const QVariant value = objectForKey(key);
    // An INI file gives every value back as text.
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString().trimmed().toLower();
        if (text == QLatin1String("true") || text == QLatin1String("yes"))
            return true;
        bool ok = false;
        const double number = text.toDouble(&ok);
        return ok && number != 0.0;
    }
    return value.toBool();
}

qint64 UserDefaults::integerForKey(const QString &key) const
{
    const QVariant value = objectForKey(key);
    bool ok = false;
    const qint64 integer = value.toLongLong(&ok);
    if (ok)
        return integer;
    const double number = value.toDouble(&ok);
    if (ok && number >= -9.2e18 && number <= 9.2e18)
        return qint64(number);
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString().trimmed().toLower();
        return text == QLatin1String("true") || text == QLatin1String("yes") ? 1 : 0;
    }
    return value.typeId() == QMetaType::Bool && value.toBool() ? 1 : 0;
}

double UserDefaults::doubleForKey(const QString &key) const
{
    const QVariant value = objectForKey(key);
    bool ok = false;
    const double number = value.toDouble(&ok);
    return ok ? number : 0.0;
}

QString UserDefaults::stringForKey(const QString &key) const
{
    const QVariant value = objectForKey(key);
    if (!value.isValid() || !value.canConvert<QString>())
        return {};
    return value.toString();
}

OptionalDate UserDefaults::dateForKey(const QString &key) const
{
    const QVariant value = objectForKey(key);
    if (value.typeId() == QMetaType::QDateTime) {
        const QDateTime dateTime = value.toDateTime();
        if (dateTime.isValid())
            return Date::fromQDateTime(dateTime);
    }
    return std::nullopt;
}

QByteArray UserDefaults::dataForKey(const QString &key) const
{
    const QVariant value = objectForKey(key);
    if (value.typeId() == QMetaType::QByteArray)
        return value.toByteArray();
    return {};
}

void UserDefaults::setBool(bool value, const QString &key)
{
    setObject(value, key);
}

void UserDefaults::setInteger(qint64 value, const QString &key)
{
    setObject(value, key);
}

void UserDefaults::setDouble(double value, const QString &key)
{
    setObject(value, key);
}

void UserDefaults::setString(const QString &value, const QString &key)
{
    setObject(value, key);
}

void UserDefaults::setDate(Date value, const QString &key)
{
    setObject(value.toQDateTime(), key);
}

void UserDefaults::setData(const QByteArray &value, const QString &key)
{
    setObject(value, key);
}

bool UserDefaults::synchronize()
{
    if (!m_refusal.isEmpty())
        return false;
    return m_changed.isEmpty() || write();
}
