/*
 * Opens zipped plans through VLZDocument with a scripted host in place of the user interface.
 * Reading an archive first asks the host where to unpack, then unpacks there, then hands the
 * package path back to the host. The tests check what the host was asked and given, and compare
 * the folder on disk, so that a cancelled or failed opening leaves nothing but the archive.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "document/VLZDocument.h"
#include "ZipTestSupport.h"

using namespace ziptest;

namespace {

// Answers the panel with a fixed path (empty: cancelled) and records what was opened.
class ScriptedHost : public VLZDocumentHost
{
public:
    QString answer;
    QList<UnzipPanelRequest> requests;
    QStringList opened;

    QString unpackLocationForArchive(const UnzipPanelRequest &request) override
    {
        // Recorded before answering, so a cancelled panel leaves its request here too.
        requests.append(request);
        return answer;
    }
    bool packageWasUnpacked(VLZDocument *, const QString &packagePath, QString *error) override
    {
        opened.append(packagePath);
        if (refuse && error)
            *error = QStringLiteral("refused");
        return !refuse;
    }
    bool refuse = false;
};

} // namespace

TEST(VLZDocument, OpeningAnArchiveUnpacksAndHandsOnThePackage)
{
    QTemporaryDir dir;
    ASSERT_TRUE(writeFile(dir.filePath("Plan.vpj/Project.vbin"), "project"));
    // A file in a subfolder, so that the round trip covers nested paths as well as the top level.
    ASSERT_TRUE(writeFile(dir.filePath("Plan.vpj/Bases/First.vbin"), "baseline"));
    const QString archive = dir.filePath("Shared Plan.vpjz");
    QString error;
    ASSERT_TRUE(VLZDocument::writeArchiveOfPackage(dir.filePath("Plan.vpj"), archive, &error));

    ScriptedHost host;
    // The folder "Chosen" does not exist yet, so unpacking has to create it. The answer is the
    // full path of the package, not the folder to put it in.
    host.answer = dir.filePath("Chosen/Shared Plan.vpj");
    VLZDocument document(&host);
    ASSERT_TRUE(document.readFromURL(archive, "vpjz", &error)) << error.toStdString();

    ASSERT_EQ(host.requests.size(), 1);
    EXPECT_EQ(host.requests[0].message, "Please select a path where to save unzip file");
    EXPECT_EQ(host.requests[0].title, "Unzip file...");
    // The proposal comes from the archive's file name, not from "Plan", the package that was
    // packed.
    EXPECT_EQ(host.requests[0].proposedName, "Shared Plan");
    EXPECT_EQ(host.requests[0].allowedExtension, "vpj");
    EXPECT_EQ(host.opened, QStringList{host.answer});
    EXPECT_EQ(tree(host.answer), tree(dir.filePath("Plan.vpj")));
}

TEST(VLZDocument, CancellingThePanelUnpacksNothing)
{
    QTemporaryDir dir;
    const QString archive = dir.filePath("Plan.vpjz");
    ASSERT_TRUE(writeRawZip(archive, {{"Project.vbin", "project"}}));
    ScriptedHost host;
    VLZDocument document(&host);
    // Cancelling is not an error, so the call still returns true. The host's answer was left
    // empty, which is what cancels.
    EXPECT_TRUE(document.readFromURL(archive, "vpjz"));
    EXPECT_TRUE(host.opened.isEmpty());
    EXPECT_EQ(tree(dir.path()).keys(), QStringList{"Plan.vpjz"});
}

TEST(VLZDocument, ArchiveThatCannotBeUnpackedOpensNothingAndLeavesNoFolder)
{
    struct Case { const char *what; QList<RawEntry> entries; QByteArray bytes; };
    // Two of the zips begin with a good entry, so the failure comes after something could already
    // have been unpacked. A plan stored twice is refused outright; neither copy is chosen over the
    // other.
    const QList<Case> cases = {
        {"entry outside", {{"Project.vbin", "p"}, {"../x", "payload"}}, {}},
        {"damaged entry", {{"Project.vbin", "p", true}}, {}},
        {"not a zip", {}, "plain text"},
        {"the plan twice", {{"Project.vbin", "first plan"}, {"Project.vbin", "second plan"}}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString archive = dir.filePath("Plan.vpjz");
        // A row with bytes is written as they are, and a row without them is built as a zip from
        // its entries.
        if (c.bytes.isEmpty())
            ASSERT_TRUE(writeRawZip(archive, c.entries));
        else
            ASSERT_TRUE(writeFile(archive, c.bytes));
        ScriptedHost host;
        host.answer = dir.filePath("Plan.vpj");
        VLZDocument document(&host);
        QString error;
        EXPECT_FALSE(document.readFromURL(archive, "vpjz", &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_TRUE(host.opened.isEmpty());
        // Looks at the whole folder, not just the chosen path. Unpacked literally into Plan.vpj,
        // the entry "../x" would land here, beside the archive.
        EXPECT_EQ(tree(dir.path()).keys(), QStringList{"Plan.vpjz"});
    }
}
