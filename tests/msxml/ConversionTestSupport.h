/*
 * Takes a test from XML text to an imported document whose relations can be compared.
 * projectFile() wraps the elements under test into a whole file, importBytes() parses it and
 * passes the tree to importTree(), and relationsOf() reads the links from the result.
 */
#pragma once

#include "document/VLDocument.h"
#include "model/Project.h"
#include "msxml/MSPConversion.h"
#include "msxml/MSPProject.h"
#include "model/Relation.h"
#include "model/TaskProtocol.h"

#include <gtest/gtest.h>

#include <QMap>
#include <QStringList>

#include <memory>
#include <tuple>

namespace msxmltest {

// A file of the format around the given children of "Project".
inline QByteArray projectFile(const QString &children, const QString &start = QStringLiteral("2024-05-06T08:00:00"))
{
    // Both values are filled in by one call, so a percent sign with a digit inside the children is
    // not taken for a placeholder. The children go in unescaped, as markup.
    return (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                           "<Project xmlns=\"http://schemas.microsoft.com/project\">"
                           "<StartDate>%1</StartDate><FinishDate>2024-06-28T17:00:00</FinishDate>%2</Project>")
                .arg(start, children))
        .toUtf8();
}

// Imports a tree into a fresh document; the import is expected to succeed.
inline std::unique_ptr<VLDocument> importTree(const MSPProject &tree, QStringList *log = nullptr)
{
    auto document = std::make_unique<VLDocument>();
    QString error;
    const bool ok = tree.importInto(document.get(), log, &error);
    // Not fatal: after a failed import the caller still gets the document.
    EXPECT_TRUE(ok) << error.toStdString();
    return document;
}

inline std::unique_ptr<VLDocument> importBytes(const QByteArray &bytes, QStringList *log = nullptr)
{
    QString error;
    std::shared_ptr<MSPProject> tree = MSPProject::fromXml(bytes, &error);
    EXPECT_TRUE(tree) << error.toStdString();
    if (!tree)
        return std::make_unique<VLDocument>();
    return importTree(*tree, log);
}

// Relations by (from, to, type) with their lag.
inline QMap<std::tuple<qint64, qint64, quint64>, double> relationsOf(const Project &project)
{
    QMap<std::tuple<qint64, qint64, quint64>, double> result;
    // Relations with the same ends and type share a key, so only the last one's lag remains.
    for (const auto &[id, relation] : project.allRelations())
        result.insert({relation->from(), relation->to(), relation->typeOfRelation()}, relation->connectionTimeBuffer());
    return result;
}

} // namespace msxmltest
