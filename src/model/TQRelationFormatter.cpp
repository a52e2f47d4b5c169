/*
 * Turns typed relation text into spans of task number, relation type and lag, and writes a task's
 * relations out as the same kind of text. One item parser serves both list readers: the strict one
 * stops at the first item that does not read, the lenient one drops it and goes on. Both then
 * remove repeats and sort by task number. Lag text depends on a scheduling environment, reached
 * through the document when reading and through the task's project when writing.
 */
#include "model/TQRelationFormatter.h"

#include "model/ProjectHost.h"
#include "model/Project.h"
#include "model/Relation.h"
#include "model/SchedulingEnvironment.h"
#include "model/TaskProtocol.h"
#include "platform/Localized.h"
#include "worktime/TQTimeSpanFormatter.h"

#include <algorithm>
#include <cmath>

namespace {
// Only space and tab count as blank; a line break inside an item stays in the text and makes the
// item unreadable.
bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

QString trimmedBlanks(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}
} // namespace

// With "12ss -1d" the split falls at index 5. The task part "12ss" gives number 12 and type SS,
// with position ending at 4, its full length. The lag part "-1d" becomes "1d" with sign -1.
std::optional<TQRelationSpan> TQRelationFormatter::relationFromString(const QString &text, ProjectHost *document,
                                                                     QString *why)
{
    auto refuse = [why](const QString &reason) -> std::optional<TQRelationSpan> {
        if (why)
            *why = reason;
        return std::nullopt;
    };
    const QString notARelation = TQLocalized::string(QStringLiteral("“%1” is not a relation")).arg(trimmedBlanks(text));
    if (text.isEmpty())
        return refuse(notARelation);
    // Plus is looked for first, so a minus standing before a plus stays in the task part and the
    // item is refused.
    qsizetype split = text.indexOf(QLatin1Char('+'));
    if (split < 0)
        split = text.indexOf(QLatin1Char('-'));
    QString taskPart = trimmedBlanks(split < 0 ? text : text.left(split));
    QString lagPart = trimmedBlanks(split < 0 ? QString() : text.mid(split));
    // Text that opens with a sign, such as "+1d", leaves the task part empty and is refused here,
    // before its first character is read.
    if (taskPart.isEmpty() || !isAsciiDigit(taskPart[0]))
        return refuse(notARelation);

    TQRelationSpan span;
    qsizetype position = 0;
    while (position < taskPart.size() && isAsciiDigit(taskPart[position]))
        ++position;
    bool ok = false;
    // The digits may be too many for 64 bits; ok is then false and the item is refused.
    const qint64 number = taskPart.left(position).toLongLong(&ok);
    if (!ok || number < 0)
        return refuse(notARelation);
    span.setNumber(number);
    while (position < taskPart.size() && isBlank(taskPart[position]))
        ++position;
    // Upper-casing lets "ss" match, and the blanks skipped above allow "12 SS". A lone "S" matches
    // no word, so position stays short of the end and the item is refused.
    const QString rest = taskPart.mid(position, 2).toUpper();
    static const struct
    {
        const char *word;
        quint64 type;
    } kTypeWords[] = {{"SF", kStartToFinish}, {"FS", kFinishToStart}, {"SS", kStartToStart}, {"FF", kFinishToFinish}};
    for (const auto &entry : kTypeWords) {
        if (rest == QLatin1String(entry.word)) {
            span.setType(entry.type);
            position += 2;
            break;
        }
    }
    // Whatever follows the number and the type would be lost: a second number, a lag without its sign.
    if (position != taskPart.size())
        return refuse(notARelation);

    if (split >= 0) {
        // The minus is taken off and kept as a factor, so the duration text is read without it.
        float sign = 1.0f;
        if (lagPart.startsWith(QLatin1Char('-'))) {
            sign = -1.0f;
            lagPart.remove(0, 1);
        }
        if (lagPart.startsWith(QLatin1Char('+')))
            lagPart.remove(0, 1);
        lagPart = trimmedBlanks(lagPart);
        const SchedulingEnvironment *environment = document ? document->schedulingEnvironment() : nullptr;
        const std::optional<double> seconds =
            environment && !lagPart.isEmpty() ? environment->durationFromText(lagPart) : std::nullopt;
        // A sign with nothing after it, or a lag with no environment to read it, refuses the item;
        // an item without a lag needs no document.
        if (!seconds || std::isnan(*seconds)) {
            // Both texts go into one arg call, so a "%2" typed by the user is not replaced in
            // turn.
            return refuse(
                TQLocalized::string(QStringLiteral("“%1”: “%2” is not a lag")).arg(trimmedBlanks(text), lagPart));
        }
        // The lag passes through single precision, as the duration text hands it over.
        const double lag = double(float(*seconds) * sign);
        span.setTimeBuffer(std::clamp(lag, -Relation::kMaxTimeBuffer, Relation::kMaxTimeBuffer));
    }
    return span;
}

namespace {
// A list names each relation once, in the order of the tasks it leads to.
void addUnlessRepeated(QList<TQRelationSpan> &result, const TQRelationSpan &span)
{
    // Lags are compared after clamping, so two lags beyond the same bound count as equal.
    // Relations to one task that differ in type or lag are both kept.
    const bool repeated = std::any_of(result.cbegin(), result.cend(), [&span](const TQRelationSpan &kept) {
        return kept.number() == span.number() && kept.timeBuffer() == span.timeBuffer() && kept.type() == span.type();
    });
    if (!repeated)
        result.append(span);
}

void sortByNumber(QList<TQRelationSpan> &result)
{
    // The stable sort leaves several relations to the same task in the order they were typed.
    std::stable_sort(result.begin(), result.end(),
                     [](const TQRelationSpan &a, const TQRelationSpan &b) { return a.number() < b.number(); });
}
}

bool TQRelationFormatter::readRelations(const QString &text, ProjectHost *document, QList<TQRelationSpan> *spans,
                                        QString *why)
{
    QList<TQRelationSpan> result;
    for (const QString &item : text.split(QLatin1Char(';'))) {
        // A trailing ";" is therefore harmless, and blank text reads as an empty list with
        // success.
        if (trimmedBlanks(item).isEmpty())
            continue;
        const std::optional<TQRelationSpan> span = relationFromString(item, document, why);
        // Returning here leaves the caller's list untouched, even when earlier items did read.
        if (!span)
            return false;
        addUnlessRepeated(result, *span);
    }
    sortByNumber(result);
    if (spans)
        *spans = result;
    return true;
}

QList<TQRelationSpan> TQRelationFormatter::relationsFromString(const QString &text, ProjectHost *document)
{
    QList<TQRelationSpan> result;
    for (const QString &item : text.split(QLatin1Char(';'))) {
        const std::optional<TQRelationSpan> span = relationFromString(item, document);
        // Blank items need no check of their own here, since the item parser refuses them as well.
        if (!span)
            continue;
        addUnlessRepeated(result, *span);
    }
    sortByNumber(result);
    return result;
}

namespace {
QString relationList(const TaskProtocolMTG *task, bool successors)
{
    if (!task)
        return QString();
    QList<Relation *> relations = successors ? task->fromMeRelationsObjectsArray() : task->toMeRelationsObjectsArray();
    auto other = [successors](const Relation *relation) { return successors ? relation->to() : relation->from(); };
    std::stable_sort(relations.begin(), relations.end(),
                     [&other](const Relation *a, const Relation *b) { return other(a) < other(b); });
    const Project *project = task->project();
    const SchedulingEnvironment *environment = project ? project->environment() : nullptr;
    QStringList items;
    for (const Relation *relation : relations) {
        QString item = QString::number(other(relation));
        // A finish-to-start relation is written without a type word, so one with no lag is just
        // the number.
        if (relation->typeOfRelation() != kFinishToStart)
            item += relation->stringValue();
        const double lag = relation->connectionTimeBuffer();
        // A lag too small to show is written as none: its text would read back as another relation.
        const QString lagText =
            lag != 0.0 && environment ? TQTimeSpanFormatter::signedLagText(environment->textFromDuration(lag), lag)
                                      : QString();
        if (!lagText.isEmpty())
            item += QLatin1Char(' ') + lagText;
        items.append(item);
    }
    return items.join(QStringLiteral("; "));
}
} // namespace

QString TQRelationFormatter::dependenciesStringWithTask(const TaskProtocolMTG *task)
{
    return relationList(task, true);
}

QString TQRelationFormatter::prerequisitesStringWithTask(const TaskProtocolMTG *task)
{
    return relationList(task, false);
}
