#pragma once

#include <QHash>
#include <QList>
#include <QtGlobal>

class VLDocument;

// What the selection-dependent commands of the menus, the toolbar and the context menu need to know,
// gathered in one pass over the selection (and at most one over the project) whenever the selection
// or the plan changes, so that opening a menu only reads it.
struct SelectionFacts
{
    bool hasDocument = false;
    qsizetype count = 0;         // selected identifiers, missing ones included
    int lastKind = 0;            // kind of the last selected task, 0 when there is none
    bool lastIsGroup = false;
    bool lastGroupHasChildren = false;
    bool lastCollapsed = false;  // the last selected group is collapsed in the outline
    float lastCompletion = 0.0f; // percent

    // Some relation leads from one selected task to another.
    bool relationInsideSelection = false;

    bool moveUp = false;
    bool moveDown = false;
    bool moveLeft = false;
    bool moveRight = false;

    // Per resource of the project: how the selection holds it (0 none, 1 some, 2 all).
    QHash<qint64, int> assignmentState;

    bool paste = false;

    static SelectionFacts compute(VLDocument *document);
    // The completion of the last selected task (what lastCompletion holds), on its own.
    static float lastCompletionOf(VLDocument *document);
};
