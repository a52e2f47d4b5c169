#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// What a document offers for the baselines kept in its package's "Bases" folder. The document
// implements it; the names given are file names with their extension.
class BaselineStore
{
public:
    virtual ~BaselineStore() = default;

    // The baseline entries, oldest first, with or without their extension.
    virtual QStringList baselines(bool keepExtension) const = 0;
    // Stores the entry and marks the document changed; false when nothing was stored.
    // Machines without an iCloud container (all of ours) make no iCloud copy.
    virtual bool addBaseline(const QByteArray &data, const QString &fileName) = 0;
    // The entry's content; empty when there is no such entry.
    virtual QByteArray baselineData(const QString &fileName) const = 0;
    // Removes the entry when present and then marks the document changed.
    virtual void removeBaseline(const QString &fileName) = 0;
};

// Baseline and file-name rules; class-level only.
class WorkWithFileSystem
{
public:
    WorkWithFileSystem() = delete;

    static QString baselineExtension(); // "vbin"

    static QStringList baselinesWithDocument(const BaselineStore *document);
    // Empty when the name has no entry or is not a plain file name.
    static QByteArray openBaseline(const QString &name, const BaselineStore *document);
    // Makes the typed name a safe file name, then unique, then stores it.
    static bool saveBaseline(const QString &name, BaselineStore *document, const QByteArray &data);
    static QString nameForBaseline(const QString &name, const BaselineStore *document);
    static void deleteBases(const QStringList &names, BaselineStore *document);

    // "Plan" -> "Plan (1)", "Plan (1)" -> "Plan (2)", "Plan(3)" -> "Plan(4)".
    static QString newNameToBaseLine(const QString &name);
    // "Copy" -> "Copy 1", "Copy 9" -> "Copy 10", "Copy7" -> "Copy 8", "Copy 0" -> "Copy 0 1".
    static QString newNameToFile(const QString &name);

    // A name typed by the user (a baseline or template name) as one file name that stays in its
    // folder: "/", "\" and control characters become "-", leading dots are dropped (no ".", "..",
    // or hidden entry). Empty when nothing is left.
    static QString fileNameFromUserText(const QString &text);
    // Whether a name is already such a file name (names listed from a folder always are).
    static bool isPlainFileName(const QString &name);
};
