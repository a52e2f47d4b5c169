#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QString>

#include <optional>

class TaskProtocolMTG;

// The fields a node of the network diagram can show, by their stored one-byte codes.
enum class LabelNetworkInfoViewLabelType : qint8 {
    id = 0,
    title = 1,
    startDate = 2,
    endDate = 3,
    duration = 4,
    effort = 5,
    resourceNames = 6,
    completed = 7,
};

// A code outside 0..7 names no field.
std::optional<LabelNetworkInfoViewLabelType> labelTypeFromRaw(int raw);

// One cell of a node row: the field, whether its value shows and whether a caption precedes it.
struct NetworkCellDescription
{
    LabelNetworkInfoViewLabelType type = LabelNetworkInfoViewLabelType::id;
    bool value = true;
    bool label = false;
};
using NetworkRowTable = QList<QList<NetworkCellDescription>>;

// What the nodes of one diagram show, as data: a row table per node kind, and the node colours.
// The canvas owns one with the default contents; nothing changes them afterwards.
class NetworkDiagramSettings
{
public:
    NetworkDiagramSettings();

    NetworkRowTable taskAttributes;
    NetworkRowTable milestoneAttributes;
    NetworkRowTable groupAttributes;

    // Colour names, resolved at each drawing so that they follow the appearance.
    QString backgroundColor;
    QString borderColor;
    QString selectBackgroundColor;
    QString selectBorderColor;
    QString backgroundGroupColor;
    QString borderGroupColor;
    QString selectGroupBackgroundColor;
    QString selectGroupBorderColor;

    // The caption of a field (localised).
    static QString labelText(LabelNetworkInfoViewLabelType type);
    // The value of a field for a task, in the project's formats; empty when the task has none.
    static QString valueText(LabelNetworkInfoViewLabelType type, const TaskProtocolMTG *task);
    // While one lives, valueText() formats each date, duration and effort of a document once,
    // datePattern() is found once per document and labelText() translates each caption once: a build
    // of the diagram asks for thousands of them with a handful of values, and nothing changes the
    // plan's formats, the zone or the language meanwhile.
    class SameFormatsScope
    {
    public:
        SameFormatsScope();
        ~SameFormatsScope();
        SameFormatsScope(const SameFormatsScope &) = delete;
        SameFormatsScope &operator=(const SameFormatsScope &) = delete;
        // A number of its own for each outermost scope, for what others keep as long as it lives;
        // 0 when none lives.
        static quint64 current();
    };
    // Whether valueText would be empty, without formatting anything.
    static bool hasValue(LabelNetworkInfoViewLabelType type, const TaskProtocolMTG *task);
    // The pattern a node's dates take after their short weekday and a space (QDateTime's format letters).
    static QString datePattern(const TaskProtocolMTG *task);

    // The diagram's named colours ("NDLabelText", "NDViewFill", ...) in the current appearance, or
    // in the light one when `light` is set (printing and export).
    static QColor color(const QString &name, bool light = false);

    // The fonts of the first row and of the later rows.
    static QFont firstRowFont();
    static QFont detailFont();
};
