#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class VLDocument;

// One item of a built-in template: a phase (group), a task or a milestone, under the phase at
// `parent` (an index into the same table, -1 for the top level), after the items it names.
struct TemplateItem
{
    enum Kind { Phase, Work, Milestone };
    Kind kind = Work;
    QString title;
    double days = 0.0;             // working days; phases take their span from their children
    int parent = -1;
    QList<int> predecessors;       // finish-to-start, by index into the table
};

// The template folder and the file work behind New From Template, Save as Template and the
// template list. The built-in templates are built from the tables in TemplateManager.cpp, packed
// as vpjz and unpacked into the template folder whenever a manager starts.
class TemplateManager
{
public:
    // The application folder defaults to the user's data location + "Velmora".
    explicit TemplateManager(const QString &supportDirectory = {});

    QString urlSupportDirectory() const;
    QString urlTemplateDirectory() const;
    static QStringList allDefaultTemplates(); // "Cycle Six Sigma", "Software Development"
    static bool isDefaultTemplate(const QString &name);
    static QList<TemplateItem> builtInTemplateItems(const QString &name);
    // A new document holding the built-in template's plan; null for an unknown name.
    static std::unique_ptr<VLDocument> buildBuiltInTemplate(const QString &name);

    // The template packages' file names, with their extension.
    QStringList allTemplates() const;
    // Writes every built-in template into the template folder; false when one could not be written.
    bool copyCustomTemplate(QString *error = nullptr);

    // A new untitled document from the template (file name with extension), re-anchored to today.
    std::unique_ptr<VLDocument> openTemplate(const QString &fileName, QString *error = nullptr);
    // The template's name made from what the user typed: one file name, not a built-in's, not
    // empty. Empty with a message otherwise.
    QString templateNameFromUserText(const QString &text, QString *error = nullptr) const;
    // Save as Template: the document's package (or, never saved, the document itself) becomes the
    // template of that typed name, and the document works on it from now on.
    bool saveTemplate(const QString &typedName, VLDocument *document, QString *error = nullptr);
    // Posts "TemplateChange" whenever a rename was asked for, so the list reloads.
    bool renameTemplate(const QString &name, const QString &typedName, QString *error = nullptr);
    // The first free name of "name", "name 1", "name 2", ...
    QString proposedCopyName(const QString &name) const;
    // Copies the template; the copy's package path, for opening, or empty with a message.
    QString edit_a_CopyTemplate(const QString &name, const QString &typedName, QString *error = nullptr);
    // The package of a template, for opening it as an ordinary document.
    QString editTemplate(const QString &name) const { return packagePath(name); }
    bool moveToTrashTemplate(const QString &name, QString *error = nullptr);

    static bool extractArchivedFileToPath(const QString &folderPath, const QString &archivePath,
                                          QString *error = nullptr);

private:
    bool moveTemplate(const QString &name, const QString &typedName, QString *error);
    QString packagePath(const QString &name) const;
    QString m_supportDirectory;
};
