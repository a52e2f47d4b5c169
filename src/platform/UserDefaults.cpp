#include "UserDefaults.h"

#include "Log.h"
#include "platform/OwnFolderFile.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <cstdio>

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

// QSettings writes its file through QSaveFile, which writes through a link to the file it leads to,
// and reads it and its QLockFile beside it with a plain open, which waits for ever on a pipe. So a
// link under either name is removed unread (the settings written next take its place), and anything
// else there that is not a file keeps the settings in memory for this run: false, with the reason.
bool clearSettingsFile(const QString &path, QString *refusal)
{
    return OwnFolderFile::clearForWriting(path, refusal)
        && OwnFolderFile::clearForWriting(path + QStringLiteral(".lock"), refusal);
}

// Settings that live in memory only: QSettings neither reads nor writes a file without a name.
std::unique_ptr<QSettings> settingsInMemory(const QString &refusal)
{
    qWarning("The settings are kept for this run only: %s", qUtf8Printable(refusal));
    return std::make_unique<QSettings>(QString(), QSettings::IniFormat);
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

UserDefaults::UserDefaults() : m_filePath(applicationSettingsPath())
{
    setAsideIfTooLarge(m_filePath);
    m_settings = clearSettingsFile(m_filePath, &m_refusal) ? std::make_unique<QSettings>() : settingsInMemory(m_refusal);
}

UserDefaults::UserDefaults(const QString &iniFilePath) : m_filePath(iniFilePath)
{
    setAsideIfTooLarge(m_filePath);
    m_settings = clearSettingsFile(m_filePath, &m_refusal)
        ? std::make_unique<QSettings>(iniFilePath, QSettings::IniFormat)
        : settingsInMemory(m_refusal);
}

void UserDefaults::clearBeforeWriting()
{
    // A link put there since is removed before QSettings writes (it does so from the event loop).
    if (m_refusal.isEmpty())
        clearSettingsFile(m_filePath, nullptr);
}

UserDefaults::~UserDefaults() = default;

void UserDefaults::registerDefaults(const QVariantMap &defaults)
{
    for (auto it = defaults.cbegin(); it != defaults.cend(); ++it)
        m_registered.insert(it.key(), it.value());
}

QVariant UserDefaults::objectForKey(const QString &key) const
{
    if (m_settings->contains(key))
        return m_settings->value(key);
    return m_registered.value(key);
}

void UserDefaults::setObject(const QVariant &value, const QString &key)
{
    clearBeforeWriting();
    if (!value.isValid())
        m_settings->remove(key);
    else
        m_settings->setValue(key, value);
}

void UserDefaults::removeObjectForKey(const QString &key)
{
    clearBeforeWriting();
    m_settings->remove(key);
}

bool UserDefaults::contains(const QString &key) const
{
    return m_settings->contains(key) || m_registered.contains(key);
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
    clearBeforeWriting();
    m_settings->setValue(key, value);
}

void UserDefaults::setInteger(qint64 value, const QString &key)
{
    clearBeforeWriting();
    m_settings->setValue(key, value);
}

void UserDefaults::setDouble(double value, const QString &key)
{
    clearBeforeWriting();
    m_settings->setValue(key, value);
}

void UserDefaults::setString(const QString &value, const QString &key)
{
    clearBeforeWriting();
    m_settings->setValue(key, value);
}

void UserDefaults::setDate(Date value, const QString &key)
{
    clearBeforeWriting();
    m_settings->setValue(key, value.toQDateTime().toUTC());
}

void UserDefaults::setData(const QByteArray &value, const QString &key)
{
    clearBeforeWriting();
    m_settings->setValue(key, value);
}

bool UserDefaults::synchronize()
{
    if (!m_refusal.isEmpty())
        return false;
    clearBeforeWriting();
    m_settings->sync();
    return m_settings->status() == QSettings::NoError;
}
