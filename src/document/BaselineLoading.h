#pragma once

#include <QString>

#include <memory>

class Project;
class VLDocument;

// A stored baseline read back as a project to show beside the plan, or why it cannot be.
struct BaselineLoad
{
    std::unique_ptr<Project> project; // titled with the baseline's name; null on failure
    QString error;                    // the text for the alert when there is no project
};

// The one reading of a baseline entry that every picker goes through (the view inspector, the View
// menu): the entry must exist under a plain name and hold a readable project record.
BaselineLoad loadBaseline(const QString &name, VLDocument *document);
