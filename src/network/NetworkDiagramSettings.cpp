/*
 * Turns a task and a field into the caption, value, colour and font that a node of the network
 * diagram shows. Default row tables say which fields each node kind has; hasValue() tells whether
 * a field has something to show, and valueText() gives its text. Two stores save repeated
 * formatting: dateText() keeps formatted dates from one build to the next, while the FormatsMemo
 * is filled only during a SameFormatsScope and emptied when the last one ends. Both are shared by
 * all callers and take no lock, so the calls belong on one thread.
 */
#include "network/NetworkDiagramSettings.h"

#include <QHash>

#include <array>
#include <optional>

#include "model/DataContainer.h"
#include "model/ProjectSettings.h"
#include "platform/DateLib.h"
#include "platform/ZoneOffsets.h"
#include "platform/DateTexts.h"
#include "platform/Localized.h"
#include "model/Group.h"
#include "model/MileStone.h"
#include "model/Task.h"
#include "model/TaskHelper.h"
#include "model/TextByKind.h"
#include "document/VLDocument.h"
#include "appearance/AppColors.h"
#include "appearance/AppFonts.h"

#include <QHash>

namespace {

using Type = LabelNetworkInfoViewLabelType;

// The value shows in every default cell; only the caption varies.
NetworkCellDescription cell(Type type, bool label)
{
    return NetworkCellDescription{type, true, label};
}

// The outer list holds the rows, the inner ones the cells side by side in a row. Groups start from
// the same rows as tasks but get a list of their own.
NetworkRowTable taskRows()
{
    return {
        {cell(Type::id, false), cell(Type::title, false)},
        {cell(Type::startDate, true)},
        {cell(Type::endDate, true)},
        {cell(Type::duration, true)},
        {cell(Type::effort, true)},
        {cell(Type::resourceNames, true)},
    };
}

// Joins the short weekday, a space and the date in the project's pattern: with "dd.MM.yyyy" in an
// English locale, 1 January 2024 gives "Mon 01.01.2024". An empty pattern leaves the weekday and
// the space, so a task with a date never gets an empty text.
QString dateText(const TaskProtocolMTG *task, OptionalDate date)
{
    if (!date)
        return {};
    const QString pattern = NetworkDiagramSettings::datePattern(task);
    // Every rebuild shows the same dates again: each is formatted once for the pattern, locale and
    // zone in use, reading the zone's offsets from the table the date library keeps.
    struct Cache
    {
        QString pattern;
        QLocale locale;
        QTimeZone zone;
        bool readsZoneWhole = false;
        QHash<double, QString> texts;
    };
    // Outlives every SameFormatsScope. There is one cache for all documents, holding texts of a
    // single pattern, so asking for a date in another pattern starts it afresh.
    static Cache cache;
    const QLocale locale = DateLib::locale();
    const QTimeZone zone = DateLib::timeZone();
    // Room for the start and end of every task of a large plan (a few tens of MB at most), so that
    // a rebuild finds them all instead of clearing the cache half way through.
    constexpr qsizetype kMostTexts = 250000;
    // Pattern, locale and zone are not part of the key, so a change in one of them must empty the
    // texts before the lookup below; otherwise dates in the old format would be found.
    if (cache.pattern != pattern || cache.locale != locale || cache.zone != zone
        || cache.texts.size() > kMostTexts) {
        cache.pattern = pattern;
        cache.locale = locale;
        cache.zone = zone;
        // A pattern that names the zone reads each instant through it whole.
        cache.readsZoneWhole = pattern.contains(QLatin1Char('t'));
        cache.texts.clear();
    }
    const double key = date->timeIntervalSinceReferenceDate();
    if (const auto it = cache.texts.constFind(key); it != cache.texts.constEnd())
        return *it;
    // Without a clock from the table, the instant is converted through the zone in full. A "t"
    // within quoted text of the pattern also leads here, which costs time but gives the same text.
    const std::optional<QDateTime> clock = cache.readsZoneWhole ? std::nullopt : ZoneOffsets::localClock(*date);
    const QDateTime local = clock ? *clock : date->toQDateTime().toTimeZone(zone);
    const QString weekday = locale.toString(local, QStringLiteral("ddd"));
    const QString formatted = pattern.isEmpty() ? QString() : locale.toString(local, pattern);
    const QString text = weekday + QLatin1Char(' ') + formatted;
    cache.texts.insert(key, text);
    return text;
}

// The texts formatted while a SameFormatsScope lives, by document, field and value.
struct FormatKey
{
    // Serves as an identity only and is not read through. Entries go when the last scope ends, so
    // the document has to stay alive that long.
    const void *document;
    int field;
    double value;
    bool operator==(const FormatKey &) const = default;
};

// Takes in the same three fields as the comparison, so that equal keys land on equal hashes.
size_t qHash(const FormatKey &key, size_t seed = 0)
{
    return qHashMulti(seed, key.document, key.field, key.value);
}

// The memo of all living scopes together. An unset caption differs from an empty one, so a caption
// translated to nothing is still looked up only once.
struct FormatsMemo
{
    // How many scopes live now; nested ones share the memo, and at 0 nothing is stored.
    int scopes = 0;
    // Raised before its first use, so the first outermost scope is number 1 and 0 stays free for
    // "none".
    quint64 serial = 0;
    QHash<FormatKey, QString> texts;
    QHash<const void *, QString> datePatterns;
    // The captions, by field: every node shows the same ones.
    std::array<std::optional<QString>, 8> labels;
};

FormatsMemo &formatsMemo()
{
    static FormatsMemo memo;
    return memo;
}

// Runs `format` only when the text is not yet known, or each time when no scope lives. The text
// may depend on nothing but the document, field and value: two tasks of one document with the same
// duration both get the text made for the first.
template<class Format>
QString remembered(const TaskProtocolMTG *task, LabelNetworkInfoViewLabelType type, double value, Format format)
{
    FormatsMemo &memo = formatsMemo();
    if (memo.scopes == 0)
        return format();
    const FormatKey key{task->document(), int(type), value};
    if (const auto found = memo.texts.constFind(key); found != memo.texts.cend())
        return *found;
    const QString text = format();
    memo.texts.insert(key, text);
    return text;
}

QString localizedLabel(LabelNetworkInfoViewLabelType type)
{
    switch (type) {
    case Type::id: return TQLocalized::string(QStringLiteral("ID"));
    case Type::title: return TQLocalized::string(QStringLiteral("Title"));
    case Type::startDate: return TQLocalized::string(QStringLiteral("Start Date"));
    case Type::endDate: return TQLocalized::string(QStringLiteral("End Date"));
    case Type::duration: return TQLocalized::string(QStringLiteral("Duration"));
    case Type::effort: return TQLocalized::string(QStringLiteral("Effort"));
    case Type::resourceNames: return TQLocalized::string(QStringLiteral("Resources"));
    case Type::completed: return TQLocalized::string(QStringLiteral("Completed"));
    }
    // Reached only by a value outside the enumeration.
    return {};
}

} // namespace

NetworkDiagramSettings::SameFormatsScope::SameFormatsScope()
{
    FormatsMemo &memo = formatsMemo();
    // Only the step from 0 to 1 counts as a new scope: an outer scope gets serial 1, one nested in
    // it keeps 1, and the next after both have ended gets 2.
    if (memo.scopes++ == 0)
        ++memo.serial;
}

quint64 NetworkDiagramSettings::SameFormatsScope::current()
{
    const FormatsMemo &memo = formatsMemo();
    return memo.scopes > 0 ? memo.serial : 0;
}

NetworkDiagramSettings::SameFormatsScope::~SameFormatsScope()
{
    FormatsMemo &memo = formatsMemo();
    // An inner scope leaves the texts to the outer one. The serial stays, so that the next
    // outermost scope gets a higher number.
    if (--memo.scopes == 0) {
        memo.texts.clear();
        memo.datePatterns.clear();
        memo.labels.fill(std::nullopt);
    }
}

std::optional<LabelNetworkInfoViewLabelType> labelTypeFromRaw(int raw)
{
    // Checked before the cast, so that each code let through has a name: 7 is the completed field,
    // while -1 and 8 give nothing.
    if (raw < 0 || raw > 7)
        return std::nullopt;
    return LabelNetworkInfoViewLabelType(raw);
}

// Milestones have the completed field in place of end date, duration and effort. The colours are
// kept as names here and looked up by color().
NetworkDiagramSettings::NetworkDiagramSettings()
    : taskAttributes(taskRows()),
      milestoneAttributes({
          {cell(Type::id, false), cell(Type::title, false)},
          {cell(Type::startDate, true)},
          {cell(Type::completed, true)},
          {cell(Type::resourceNames, true)},
      }),
      groupAttributes(taskRows()),
      backgroundColor(QStringLiteral("NDTViewFill")),
      borderColor(QStringLiteral("NDTViewBorder")),
      selectBackgroundColor(QStringLiteral("NDTViewSelectFill")),
      selectBorderColor(QStringLiteral("NDTViewSelectBorder")),
      backgroundGroupColor(QStringLiteral("NDTViewFill")),
      borderGroupColor(QStringLiteral("NDGViewBorder")),
      selectGroupBackgroundColor(QStringLiteral("NDGViewSelectFill")),
      selectGroupBorderColor(QStringLiteral("NDGViewSelectBorder"))
{
}

QString NetworkDiagramSettings::labelText(LabelNetworkInfoViewLabelType type)
{
    FormatsMemo &memo = formatsMemo();
    const auto index = size_t(type);
    // A negative code turns into a huge index in the cast to size_t, so this one test keeps both
    // ends out of the array.
    if (memo.scopes == 0 || index >= memo.labels.size())
        return localizedLabel(type);
    if (!memo.labels[index])
        memo.labels[index] = localizedLabel(type);
    return *memo.labels[index];
}

// Dates, durations and efforts go through the memo; ID, title, resources and completed are read
// afresh at each call. Duration and effort are stored under their own field, since the same number
// may read differently in each.
QString NetworkDiagramSettings::valueText(LabelNetworkInfoViewLabelType type, const TaskProtocolMTG *task)
{
    if (!task)
        return {};
    switch (type) {
    case Type::id: return QString::number(task->uniqueID());
    case Type::title: return task->title();
    case Type::startDate:
    case Type::endDate: {
        const OptionalDate date = type == Type::startDate ? task->startDate() : task->endDate();
        if (!date)
            return {};
        // Start and end share their texts.
        return remembered(task, Type::startDate, date->timeIntervalSinceReferenceDate(),
                          [task, date] { return dateText(task, date); });
    }
    case Type::duration:
        return remembered(task, type, task->duration(),
                          [task] { return textByKind(task, [](auto *t) { return t->durationStringValue(); }); });
    case Type::effort:
        return remembered(task, type, task->effort(),
                          [task] { return textByKind(task, [](auto *t) { return t->effortStringValue(); }); });
    case Type::resourceNames: return TaskHelper::resourcesStringWithTask(task);
    case Type::completed: return textByKind(task, [](auto *t) { return t->completedStringValue(); });
    }
    return {};
}

namespace {
// Without a document or a formatter the pattern is empty. A fixed format wins over the locale's
// pattern.
QString documentDatePattern(VLDocument *document)
{
    // The date and time as the fields and reports show them, unless a fixed format was set.
    const DocumentDateFormatter *formatter = document ? document->dataContainer()->projectDateFormatter() : nullptr;
    if (!formatter)
        return {};
    if (!formatter->format().isEmpty())
        return formatter->format();
    const ProjectSettings *settings = document->projectSettings();
    return DateTexts::dateTimePattern(DateLib::locale(), settings && settings->timeOfDay());
}
} // namespace

QString NetworkDiagramSettings::datePattern(const TaskProtocolMTG *task)
{
    VLDocument *document = task ? task->document() : nullptr;
    FormatsMemo &memo = formatsMemo();
    if (memo.scopes > 0) {
        // Tests for the entry, not its text, so an empty pattern is remembered too, as is the one
        // for no document.
        if (const auto found = memo.datePatterns.constFind(document); found != memo.datePatterns.cend())
            return *found;
        const QString pattern = documentDatePattern(document);
        memo.datePatterns.insert(document, pattern);
        return pattern;
    }
    return documentDatePattern(document);
}

// A date is settled by its presence alone, as dateText() gives at least a space for it. Duration,
// effort and completed are judged by building their text; in a scope the first two are then ready
// for valueText().
bool NetworkDiagramSettings::hasValue(LabelNetworkInfoViewLabelType type, const TaskProtocolMTG *task)
{
    if (!task)
        return false;
    switch (type) {
    case Type::id: return true;
    case Type::title: return !task->title().isEmpty();
    case Type::startDate: return task->startDate().has_value();
    case Type::endDate: return task->endDate().has_value();
    case Type::resourceNames: {
        // Spares building the names for tasks without resources; a list that is not empty can
        // still give an empty text, hence the second test.
        if (task->orderResources().isEmpty())
            return false;
        return !TaskHelper::resourcesStringWithTask(task).isEmpty();
    }
    case Type::duration:
    case Type::effort:
    case Type::completed: return !valueText(type, task).isEmpty();
    }
    return false;
}

// Without `light` the name is resolved for the appearance in force at the call, so a colour kept
// by a caller would not follow a later change.
QColor NetworkDiagramSettings::color(const QString &name, bool light)
{
    return (light ? AppColors::color(name, AppColors::Appearance::Light) : AppColors::color(name)).toQColor();
}

QFont NetworkDiagramSettings::firstRowFont()
{
    return AppFonts::SFProTextRegular12();
}

QFont NetworkDiagramSettings::detailFont()
{
    return AppFonts::SFProTextLight10();
}
