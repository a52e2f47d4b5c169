#pragma once

#include "document/SerializingFactory.h"
#include "model/ProjectSettings.h"
#include "platform/BinaryPlistReader.h"
#include "platform/BinaryPlistWriter.h"
#include "model/TaskProtocol.h"

#include <QStringList>
#include <QtGlobal>

#include <gtest/gtest.h>

namespace recordtest {

// A document stand-in: keeps the calendar counter and takes the settings.
class RecordHost : public ProjectSettingsHost
{
public:
    qint64 calendarCurID = 40;
    ProjectSettings *settings = nullptr;

    qint64 takeNextCalendarID() override { return calendarCurID++; }
    // Stands for the document: only its address is compared.
    VLDocument *hostDocument() const override
    {
        static char storage;
        return reinterpret_cast<VLDocument *>(&storage);
    }
    void setProjectSettings(ProjectSettings *value) override { settings = value; }
};

// A fourth kind of outline item, which no record can hold.
class StrangerItem : public TaskProtocolMTG
{
public:
    using TaskProtocolMTG::TaskProtocolMTG;
    int taskType() const override { return 4; }
    void father(qint64 value) override { m_father = value; }
    void startDate(Date) override {}
    void endDate(Date) override {}
    void taskCost(double) override {}
    OptionalDate enumerateStartDate() override { return {}; }
    OptionalDate minStartDate() override { return {}; }
    OptionalDate maxEndDate() override { return {}; }
    void killSelf() override {}
};

// Collects every log line written while it lives.
class LogCapture
{
public:
    LogCapture()
    {
        s_lines = &m_lines;
        m_previous = qInstallMessageHandler(&LogCapture::handler);
    }
    ~LogCapture()
    {
        qInstallMessageHandler(m_previous);
        s_lines = nullptr;
    }
    const QStringList &lines() const { return m_lines; }
    bool contains(const QString &text) const
    {
        for (const QString &line : m_lines) {
            if (line.contains(text))
                return true;
        }
        return false;
    }

private:
    static void handler(QtMsgType, const QMessageLogContext &, const QString &message)
    {
        if (s_lines)
            s_lines->append(message);
    }
    static inline QStringList *s_lines = nullptr;
    QStringList m_lines;
    QtMessageHandler m_previous = nullptr;
};

// Archives a record and reads it back with every record class registered.
template<class T>
std::shared_ptr<T> archivedAndRead(const KeyedArchivable &record, QString *error = nullptr)
{
    return KeyedUnarchiver::unarchivedRootObjectOfClass<T>(KeyedArchiver::archivedDataWithRootObject(record),
                                                           SerializingFactory::recordClassRegistry(), error);
}

// The archive of a record with one field of its root replaced by `value`, a plist value stored in the
// archive's object list and referred to from the field.
inline QByteArray withRootField(const QByteArray &archive, const QString &key, const PlistValue &value)
{
    PlistValue tree = *BinaryPlistReader::read(archive);
    PlistValue objects = tree.value("$objects");
    const qsizetype rootIndex = static_cast<qsizetype>(tree.value("$top").value("root").toUid());
    PlistValue root = objects.items().at(rootIndex);
    objects.append(value);
    root.insert(key, PlistValue::uid(static_cast<quint64>(objects.items().size() - 1)));
    objects.replace(rootIndex, root);
    tree.insert("$objects", objects);
    return BinaryPlistWriter::write(tree);
}

// The archive of a record with one field of its root removed.
inline QByteArray withoutRootField(const QByteArray &archive, const QString &key)
{
    PlistValue tree = *BinaryPlistReader::read(archive);
    PlistValue objects = tree.value("$objects");
    const qsizetype rootIndex = static_cast<qsizetype>(tree.value("$top").value("root").toUid());
    PlistValue root = objects.items().at(rootIndex);
    root.remove(key);
    objects.replace(rootIndex, root);
    tree.insert("$objects", objects);
    return BinaryPlistWriter::write(tree);
}

// The keys the root record of an archive holds, "$class" left out.
inline QStringList rootKeys(const QByteArray &archive)
{
    const PlistValue tree = *BinaryPlistReader::read(archive);
    const qsizetype rootIndex = static_cast<qsizetype>(tree.value("$top").value("root").toUid());
    QStringList keys = tree.value("$objects").items().at(rootIndex).keys();
    keys.removeAll("$class");
    return keys;
}

} // namespace recordtest
