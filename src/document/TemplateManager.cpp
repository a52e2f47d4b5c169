/*
 * Builds the built-in project plans from static tables, installs them as packages in a template
 * folder, and lists, opens, copies, renames and trashes what is kept there. Constructing a manager
 * settles the support folder and then installs: each plan goes from table to document, to a
 * package in a temporary folder, to an archive, and is unpacked from there under its own name.
 * Saving, renaming and copying pass the typed text through one shared name check before a path is
 * formed. Failures come back as a false, empty or null result, with a localized text where the
 * caller passed a pointer for it.
 */
#include "document/TemplateManager.h"

#include "platform/NotificationCenter.h"

#include "document/VLDocument.h"
#include "document/VLDocumentPackage.h"
#include "document/VLZDocument.h"
#include "document/WorkWithFileSystem.h"
#include "document/ZipArchive.h"
#include "model/Project.h"
#include "platform/DiskWrite.h"
#include "platform/DiskSync.h"
#include "platform/Localized.h"
#include "platform/OwnFolderFile.h"
#include "model/Group.h"
#include "model/MileStone.h"
#include "model/Relation.h"
#include "model/Task.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// The constant false lets a caller set the message and leave in one statement; callers that return
// a pointer or a string ignore it. With a null `error` the text is dropped.
bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

// The English sentence is itself the lookup key, so rewording one here also changes the key. It is
// read as UTF-8 because some sentences hold curly quotes.
QString localized(const char *text)
{
    return TQLocalized::string(QString::fromUtf8(text));
}

using K = TemplateItem::Kind;

// The built-in plans. Indices in `parent` and `predecessors` point into the same table.
const QList<TemplateItem> &cycleSixSigma()
{
    // Columns are kind, title, working days, parent row and predecessor rows. Row 9 lasts 4 days,
    // sits under the phase in row 8 and waits for row 7. A parent has to stand above its children,
    // and inserting a row shifts the rows below it, so the indices that point at them must be
    // renumbered too.
    static const QList<TemplateItem> items{
        /* 0*/ {K::Phase, QStringLiteral("Define"), 0, -1, {}},
        /* 1*/ {K::Work, QStringLiteral("Project charter"), 2, 0, {}},
        /* 2*/ {K::Work, QStringLiteral("Voice of the customer"), 3, 0, {1}},
        /* 3*/ {K::Work, QStringLiteral("Process map (SIPOC)"), 2, 0, {2}},
        /* 4*/ {K::Phase, QStringLiteral("Measure"), 0, -1, {}},
        /* 5*/ {K::Work, QStringLiteral("Data collection plan"), 2, 4, {3}},
        /* 6*/ {K::Work, QStringLiteral("Measurement system analysis"), 3, 4, {5}},
        /* 7*/ {K::Work, QStringLiteral("Baseline process capability"), 2, 4, {6}},
        /* 8*/ {K::Phase, QStringLiteral("Analyze"), 0, -1, {}},
        /* 9*/ {K::Work, QStringLiteral("Root cause analysis"), 4, 8, {7}},
        /*10*/ {K::Work, QStringLiteral("Hypothesis testing"), 3, 8, {9}},
        /*11*/ {K::Phase, QStringLiteral("Improve"), 0, -1, {}},
        /*12*/ {K::Work, QStringLiteral("Generate solutions"), 3, 11, {10}},
        /*13*/ {K::Work, QStringLiteral("Pilot the solution"), 5, 11, {12}},
        /*14*/ {K::Phase, QStringLiteral("Control"), 0, -1, {}},
        /*15*/ {K::Work, QStringLiteral("Control plan"), 2, 14, {13}},
        /*16*/ {K::Work, QStringLiteral("Hand over to process owner"), 1, 14, {15}},
        /*17*/ {K::Milestone, QStringLiteral("Project closed"), 0, 14, {16}},
    };
    return items;
}

const QList<TemplateItem> &softwareDevelopment()
{
    // Unlike the first plan this one forks: rows 5 and 6 both wait for the milestone in row 3, and
    // row 9 waits for rows 6 and 8. Counted from the milestone, rows 5 and 8 take 4 + 10 = 14 days
    // against 4 for row 6, so row 8 decides when row 9 can start.
    static const QList<TemplateItem> items{
        /* 0*/ {K::Phase, QStringLiteral("Planning"), 0, -1, {}},
        /* 1*/ {K::Work, QStringLiteral("Gather requirements"), 5, 0, {}},
        /* 2*/ {K::Work, QStringLiteral("Estimate and schedule"), 2, 0, {1}},
        /* 3*/ {K::Milestone, QStringLiteral("Requirements approved"), 0, 0, {2}},
        /* 4*/ {K::Phase, QStringLiteral("Design"), 0, -1, {}},
        /* 5*/ {K::Work, QStringLiteral("Architecture"), 4, 4, {3}},
        /* 6*/ {K::Work, QStringLiteral("User interface design"), 4, 4, {3}},
        /* 7*/ {K::Phase, QStringLiteral("Development"), 0, -1, {}},
        /* 8*/ {K::Work, QStringLiteral("Implement core features"), 10, 7, {5}},
        /* 9*/ {K::Work, QStringLiteral("Implement user interface"), 8, 7, {6, 8}},
        /*10*/ {K::Work, QStringLiteral("Code review"), 2, 7, {9}},
        /*11*/ {K::Phase, QStringLiteral("Testing"), 0, -1, {}},
        /*12*/ {K::Work, QStringLiteral("Integration testing"), 4, 11, {10}},
        /*13*/ {K::Work, QStringLiteral("Fix defects"), 3, 11, {12}},
        /*14*/ {K::Phase, QStringLiteral("Release"), 0, -1, {}},
        /*15*/ {K::Work, QStringLiteral("Documentation"), 2, 14, {13}},
        /*16*/ {K::Milestone, QStringLiteral("Release"), 0, 14, {15}},
    };
    return items;
}

// Copies one file, its bytes through DiskWrite so that a disk that fills part-way is told with the
// system's reason; empty when it was copied.
QString copyFile(const QString &from, const QString &to)
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        return in.errorString();
    QFile out(to);
    // Unbuffered because the loop writes to the raw handle, past QFile's own buffer.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        return out.errorString();
    // Left uninitialized since only the `count` bytes just read are passed on. A 600 KiB file goes
    // through as 256, 256 and 88 KiB, and the next read returns 0 and ends the loop.
    QByteArray buffer(256 * 1024, Qt::Uninitialized);
    for (;;) {
        const qint64 count = in.read(buffer.data(), buffer.size());
        // A negative count is a read error, while 0 is the normal end of the file; treating both
        // as the end would pass off a cut copy as whole.
        if (count < 0)
            return in.errorString();
        if (count == 0)
            break;
        if (const int code = DiskWrite::writeAll(out.handle(), buffer.constData(), count))
            return DiskWrite::reason(code);
    }
    out.setPermissions(in.permissions());
    out.close();
    // Asked after the close, so that an error raised by closing is reported as well.
    return out.error() == QFileDevice::NoError ? QString() : out.errorString();
}

// Works in a fixed order: list the source, copy into a staging folder, sync, rename. Each return
// before the rename leaves the staging folder to its destructor, which deletes the partial copy.
// Folders are created only as parents of listed files.
bool copyFolder(const QString &from, const QString &to, QString *error)
{
    // Nothing joins the list unless whole, so what a failure leaves is what was there.
    const auto failed = [&](const QString &reason) {
        return fail(error, reason.isEmpty()
                               ? localized("The template could not be written. The templates are as they were, and so "
                                           "is the plan it was made from.")
                               : localized("The template could not be written: %1. The templates are as they were, "
                                           "and so is the plan it was made from.")
                                     .arg(reason));
    };
    // Tells a source that could not be listed from one that merely holds no files; the list alone
    // would be empty in both cases.
    bool listed = false;
    const QStringList files = ZipArchive::regularFilesBelow(from, &listed);
    const QFileInfo target(to);
    if (!listed)
        return failed(localized("the plan could not be read"));
    // The template folder has to exist first, because QTemporaryDir creates only the last level of
    // its path.
    if (!QDir().mkpath(target.absolutePath()))
        return failed({});
    // Copied beside the name and moved in whole once every file is on the disk: a full disk or a cut
    // copy leaves no half template in the list.
    QTemporaryDir staging(target.absolutePath() + QLatin1String("/.") + target.fileName()
                          + QLatin1String(".copying-XXXXXX"));
    // For a target "Plan.vpj" the staging folder is named like ".Plan.vpj.copying-a1B2c3". Its
    // suffix is not "vpj", so allTemplates does not list it even if it is left behind by a crash.
    if (!staging.isValid())
        return failed(staging.errorString());
    PackageFileWriter disk;
    for (const QString &relative : files) {
        const QString copy = QDir(staging.path()).filePath(relative);
        // A relative path may lie in a subfolder, which must be there before the file in it can be
        // opened for writing.
        if (!QDir().mkpath(QFileInfo(copy).absolutePath()))
            return failed({});
        if (const QString reason = copyFile(QDir(from).filePath(relative), copy); !reason.isEmpty())
            return failed(reason);
    }
    // The staging folder was made private; a template gets a folder's usual permissions.
    QFile::setPermissions(staging.path(), QFileInfo(from).permissions() | QFileDevice::ReadOwner
                                              | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Files and folders reach the disk before the copy takes its name.
    if (!DiskSync::syncTree(staging.path()))
        return failed(DiskWrite::reason(errno));
    // Staging lies in the same folder as the target, so this is a rename within one directory and
    // no bytes are copied again.
    if (!disk.renameFolder(staging.path(), to, PackageFileWriter::Rename::Plain))
        return failed(DiskWrite::reason(errno));
    // The new name is an entry in the parent folder, which is why the parent is synced after the
    // rename.
    DiskSync::sync(target.absolutePath());
    // The staging path has become the template, so there is nothing left for the destructor to
    // delete.
    staging.setAutoRemove(false);
    return true;
}

} // namespace

// The folder must be settled before copyCustomTemplate runs, because packagePath builds on it. The
// result of the install is not read, so a manager is constructed even when a built-in could not be
// written.
TemplateManager::TemplateManager(const QString &supportDirectory)
    : m_supportDirectory(supportDirectory)
{
    if (m_supportDirectory.isEmpty())
        m_supportDirectory = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
            + QStringLiteral("/Velmora");
    copyCustomTemplate();
}

// Makes the folder, with its missing parents, on each call, so one deleted while the program runs
// comes back at the next use.
QString TemplateManager::urlSupportDirectory() const
{
    QDir().mkpath(m_supportDirectory);
    return m_supportDirectory;
}

QString TemplateManager::urlTemplateDirectory() const
{
    const QString folder = urlSupportDirectory() + QStringLiteral("/Template");
    // One level is enough here, since urlSupportDirectory has just made the parent.
    QDir().mkdir(folder);
    return folder;
}

// The order matters: builtInTemplateItems picks its table by position in this list. A name added
// here without a branch there yields no document, and copyCustomTemplate then reports failure. The
// names also serve as package names and are refused for the user's own templates.
QStringList TemplateManager::allDefaultTemplates()
{
    return {QStringLiteral("Cycle Six Sigma"), QStringLiteral("Software Development")};
}

bool TemplateManager::isDefaultTemplate(const QString &name)
{
    for (const QString &builtIn : allDefaultTemplates()) {
        // Compared without case: on a file system that ignores case the unpack would still overwrite it.
        if (builtIn.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Matches the exact spelling, unlike isDefaultTemplate. An unknown name gives an empty list, which
// buildBuiltInTemplate turns into null.
QList<TemplateItem> TemplateManager::builtInTemplateItems(const QString &name)
{
    if (name == allDefaultTemplates().at(0))
        return cycleSixSigma();
    if (name == allDefaultTemplates().at(1))
        return softwareDevelopment();
    return {};
}

// Works in two passes: the first creates the items and notes their IDs in table order, the second
// links them by those IDs.
std::unique_ptr<VLDocument> TemplateManager::buildBuiltInTemplate(const QString &name)
{
    const QList<TemplateItem> items = builtInTemplateItems(name);
    if (items.isEmpty())
        return nullptr;
    auto document = VLDocument::initWithType(VLDocument::nativeTypeName());
    VLDocument *doc = document.get();
    Project *project = doc->project();
    // The default task of a new document makes way for the template's plan.
    QList<qint64> defaults;
    // The IDs are gathered first so that nothing is removed from the tasks while they are being
    // walked.
    for (const auto &[id, task] : project->allTasks())
        defaults.append(id);
    for (qint64 id : defaults)
        project->removeTask(id);

    // Paired with the unlockDrawing below; a return added in between would leave drawing locked.
    project->lockDrawing();
    QList<qint64> ids;
    ids.reserve(items.size());
    for (const TemplateItem &item : items) {
        // Turns a table row into a project ID. Only rows already made are in `ids`, so a parent
        // listed further down would count as none and the item would land at the top level.
        const qint64 father = item.parent >= 0 && item.parent < ids.size() ? ids.at(item.parent) : -1;
        std::unique_ptr<TaskProtocolMTG> made;
        if (item.kind == K::Phase) {
            made = Group::initWithDefaultsAndTitle(item.title, -1, father, doc);
        } else if (item.kind == K::Milestone) {
            made = MileStone::initWithDefaultsAndTitle(item.title, -1, father, doc);
        } else {
            auto task = Task::initWithDefaultsAndTitle(item.title, -1, father, doc);
            const double oneDay = task->duration(); // a new task lasts one working day
            // If a new task's duration were 28800, an item of 4 days would get 4 * 28800 = 115200.
            task->duration(item.days * oneDay);
            made = std::move(task);
        }
        // Ownership passes to the project here and `made` is empty afterwards, hence the lookup by
        // ID below. One ID is appended per row, which keeps ids.at(i) in step with items.at(i).
        const qint64 id = project->addTask(std::move(made));
        ids.append(id);
        // Made with a father only for its start date; the phase takes it in here, as an outline
        // indent does, so the phase spans its tasks.
        if (father >= 0)
            if (TaskProtocolMTG *added = project->taskFromID(id))
                added->father(father);
    }
    // A row with predecessors {6, 8} gets two relations, one from each. With all IDs known by now,
    // a predecessor could also stand below its successor in the table.
    for (int i = 0; i < items.size(); ++i) {
        for (int predecessor : items.at(i).predecessors) {
            if (predecessor >= 0 && predecessor < ids.size())
                Relation::createDefaultFrom(ids.at(predecessor), ids.at(i), doc);
        }
    }
    project->unlockDrawing();
    project->calculatingCriticalPath(true);
    // Building the plan is not a user's edit: clearing sets the change count to zero and takes the
    // present content as the saved state.
    doc->updateChangeCount(VLDocument::kChangeCleared);
    return document;
}

QStringList TemplateManager::allTemplates() const
{
    QStringList names;
    const QDir folder(urlTemplateDirectory());
    for (const QFileInfo &info : folder.entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot, QDir::Name)) {
        // The suffix is what follows the last dot, compared with case, so "Plan.vpj" is listed and
        // "Plan.VPJ" is not.
        if (info.suffix() == QLatin1String("vpj"))
            names.append(info.fileName());
    }
    return names;
}

// One failing plan does not stop the others. Each failure overwrites `error`, so after several the
// caller sees the last one.
bool TemplateManager::copyCustomTemplate(QString *error)
{
    QTemporaryDir work;
    if (!work.isValid())
        return fail(error, localized("The built-in templates could not be prepared."));
    bool allWritten = true;
    for (const QString &name : allDefaultTemplates()) {
        auto document = buildBuiltInTemplate(name);
        const QString package = work.filePath(name + QStringLiteral(".vpj"));
        const QString archive = work.filePath(name + QStringLiteral(".vpjz"));
        QString reason;
        // Unpacked through a link there, the plan's files would land in the folder it leads to.
        if (!OwnFolderFile::clearForWriting(packagePath(name), &reason, OwnFolderFile::Holds::Folder)) {
            allWritten = false;
            fail(error, reason);
            continue;
        }
        // The steps are chained so that each runs only if the one before it worked, as each reads
        // what the previous one wrote. The package and archive are scratch files that go with
        // `work`.
        if (!document || !document->saveToURL(package, &reason)
            || !VLZDocument::writeArchiveOfPackage(package, archive, &reason)
            || !extractArchivedFileToPath(packagePath(name), archive, &reason)) {
            allWritten = false;
            fail(error, reason);
        }
    }
    return allWritten;
}

std::unique_ptr<VLDocument> TemplateManager::openTemplate(const QString &fileName, QString *error)
{
    // Checked before the path is joined, because QDir::filePath returns an absolute name unchanged
    // and would leave the template folder.
    if (!WorkWithFileSystem::isPlainFileName(fileName)) {
        fail(error, localized("The template could not be found."));
        return nullptr;
    }
    return VLDocument::initWithURL(QDir(urlTemplateDirectory()).filePath(fileName), true, error);
}

// Shared by saving, renaming and copying. The text is turned into a file name first, so the
// built-in check sees the name that would be used on disk.
QString TemplateManager::templateNameFromUserText(const QString &text, QString *error) const
{
    const QString name = WorkWithFileSystem::fileNameFromUserText(text);
    if (name.isEmpty()) {
        fail(error, localized("Please enter a name for the template."));
        return {};
    }
    if (isDefaultTemplate(name)) {
        fail(error, localized("“%1” is the name of a built-in template. Please choose another name.").arg(name));
        return {};
    }
    return name;
}

bool TemplateManager::saveTemplate(const QString &typedName, VLDocument *document, QString *error)
{
    if (!document)
        return false;
    const QString name = templateNameFromUserText(typedName, error);
    if (name.isEmpty())
        return false;
    const QString target = packagePath(name);
    if (QFileInfo::exists(target))
        return fail(error, localized("A template named “%1” already exists.").arg(name));
    // A document whose file is a package folder is copied from disk; one without a file, or whose
    // file is not a folder, is written out by saving.
    if (!document->fileURL().isEmpty() && QFileInfo(document->fileURL()).isDir()) {
        if (!copyFolder(document->fileURL(), target, error))
            return false;
        // Reached only after a complete copy, so a failed one leaves the document on its old file.
        document->adoptPackageFile(target);
        return true;
    }
    return document->saveToURL(target, error);
}

bool TemplateManager::renameTemplate(const QString &name, const QString &typedName, QString *error)
{
    // These refusals set no message and post no notification.
    if (name.isEmpty() || !WorkWithFileSystem::isPlainFileName(name) || typedName.isEmpty())
        return false;
    // The list reloads whether or not the rename went through.
    const bool renamed = moveTemplate(name, typedName, error);
    NotificationCenter::defaultCenter().postNotification(QStringLiteral("TemplateChange"));
    return renamed;
}

// Kept apart from renameTemplate so that each of its exits comes back to the single notification
// there.
bool TemplateManager::moveTemplate(const QString &name, const QString &typedName, QString *error)
{
    const QString newName = templateNameFromUserText(typedName, error);
    if (newName.isEmpty())
        return false;
    const QString target = packagePath(newName);
    if (QFileInfo::exists(target))
        return fail(error, localized("A template named “%1” already exists.").arg(newName));
    if (!QDir().rename(packagePath(name), target))
        return fail(error, localized("The template “%1” could not be renamed.").arg(name));
    return true;
}

// Expects a name without extension and adds it only to compare with the listed file names. If
// "Plan.vpj" is taken, newNameToFile supplies the next candidate, until one is not in the list
// read at the start.
QString TemplateManager::proposedCopyName(const QString &name) const
{
    const QStringList taken = allTemplates();
    QString candidate = name;
    while (taken.contains(candidate + QStringLiteral(".vpj")))
        candidate = WorkWithFileSystem::newNameToFile(candidate);
    return candidate;
}

QString TemplateManager::edit_a_CopyTemplate(const QString &name, const QString &typedName, QString *error)
{
    if (name.isEmpty() || !WorkWithFileSystem::isPlainFileName(name))
        return {};
    QString copyName = templateNameFromUserText(typedName, error);
    if (copyName.isEmpty())
        return {};
    copyName = proposedCopyName(copyName);
    // Checked a second time because proposedCopyName may have changed the name since
    // templateNameFromUserText accepted it.
    if (isDefaultTemplate(copyName)) {
        fail(error, localized("“%1” is the name of a built-in template. Please choose another name.").arg(copyName));
        return {};
    }
    const QString target = packagePath(copyName);
    if (!copyFolder(packagePath(name), target, error))
        return {};
    // Posted only after a successful copy, whereas renameTemplate posts after a failed move too.
    NotificationCenter::defaultCenter().postNotification(QStringLiteral("TemplateChange"));
    return target;
}

bool TemplateManager::moveToTrashTemplate(const QString &name, QString *error)
{
    if (name.isEmpty() || !WorkWithFileSystem::isPlainFileName(name))
        return false;
    if (!QFile::moveToTrash(packagePath(name)))
        return fail(error, localized("The template “%1” could not be moved to the Trash.").arg(name));
    return true;
}

bool TemplateManager::extractArchivedFileToPath(const QString &folderPath, const QString &archivePath, QString *error)
{
    ZipLimits limits;
    limits.durable = true;
    return VLZDocument::extractArchivedFileToPath(folderPath, archivePath, error, limits);
}

// Takes the name without extension: "Plan" becomes "Plan.vpj" in the template folder, while an
// entry taken straight from allTemplates would end in ".vpj.vpj". The folder is created on the way
// if it is missing.
QString TemplateManager::packagePath(const QString &name) const
{
    return QDir(urlTemplateDirectory()).filePath(name + QStringLiteral(".vpj"));
}
