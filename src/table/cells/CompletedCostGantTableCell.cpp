/*
 * Lets a completion percentage or a task cost be typed into a table cell and written to the model.
 * createEditor opens a plain line for tasks and milestones, setEditorData fills it with the
 * model's display text, and commit parses the whole text once, then sets the value or returns a
 * message. Percentages go through readTypedNumber; costs go through readCostText, which tries the
 * currency form before falling back to readTypedNumber, and are then cut to hundredths. m_amount
 * picks the column in both setEditorData and commit.
 */
#include "table/cells/CompletedCostGantTableCell.h"

#include "platform/DateLib.h"
#include "platform/Localized.h"
#include "scheduling/Group.h"
#include "scheduling/MileStone.h"
#include "scheduling/Task.h"
#include "worktime/TQTimeSpanFormatter.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace {
constexpr double kMaxCost = 999999999.99;

// Casts to the concrete class before calling text, so a generic lambda can use methods that each
// class declares for itself. A null task or another kind gives an empty string.
template<class Text>
QString byKind(TaskProtocolMTG *task, Text text)
{
    if (auto *t = dynamic_cast<Task *>(task))
        return text(t);
    if (auto *m = dynamic_cast<MileStone *>(task))
        return text(m);
    if (auto *g = dynamic_cast<Group *>(task))
        return text(g);
    return {};
}

bool isBlank(QChar c)
{
    return c.isSpace() || c == QChar(0x202F);
}

// The currency text's own number form: blanks group the thousands, a point starts the decimals.
std::optional<double> readCurrencyNumber(const QString &text)
{
    // At least one blank-separated group of three is required: "1 234.50" reads as 1234.5 here,
    // while "1234.50" does not match and is left to readTypedNumber.
    static const QRegularExpression form(QStringLiteral("^-?\\d{1,3}(?:[ \\x{00A0}\\x{202F}]\\d{3})+(?:\\.\\d+)?$"));
    if (!form.match(text).hasMatch())
        return std::nullopt;
    QString digits = text;
    digits.remove(QLatin1Char(' ')).remove(QChar(0x00A0)).remove(QChar(0x202F));
    bool ok = false;
    const double value = digits.toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}
} // namespace

// The locale's reading is tried first and wins when both forms would fit. The plain form then
// takes "12,5" as 12.5 and ",5" as 0.5, but refuses "1.234,5" because it allows a single
// separator.
std::optional<double> CompletedCostGantTableCell::readTypedNumber(const QString &text)
{
    const QString trimmed = text.trimmed();
    double value = 0.0;
    if (TQDecimalNumberFormat(DateLib::locale()).numberFromString(trimmed, value))
        return value;
    // Digits with one point or one comma for the decimals, whatever the locale.
    static const QRegularExpression plain(QStringLiteral("^-?(?:\\d+(?:[.,]\\d*)?|[.,]\\d+)$"));
    if (!plain.match(trimmed).hasMatch())
        return std::nullopt;
    bool ok = false;
    value = QString(trimmed).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    return ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

std::optional<double> CompletedCostGantTableCell::readCostText(const QString &text)
{
    // The sign or code of the currency stands before or after the number, the minus before either.
    QString rest = text.trimmed();
    bool negative = false;
    // Trims letters, currency signs and blanks from both ends but not from the middle, so a stray
    // letter between digits still makes the number unreadable.
    auto stripCurrency = [&rest]() {
        auto isCurrency = [](QChar c) { return c.isLetter() || c.category() == QChar::Symbol_Currency || isBlank(c); };
        qsizetype begin = 0;
        qsizetype end = rest.size();
        while (begin < end && isCurrency(rest[begin]))
            ++begin;
        while (end > begin && isCurrency(rest[end - 1]))
            --end;
        rest = rest.mid(begin, end - begin);
    };
    stripCurrency();
    // The currency may stand on either side of the minus, hence the second strip: "-€5" loses the
    // minus and then the sign, "€-5" the sign and then the minus, and both give -5.
    if (rest.startsWith(QLatin1Char('-'))) {
        negative = true;
        rest.remove(0, 1);
        stripCurrency();
    }
    std::optional<double> value = readCurrencyNumber(rest);
    if (!value)
        value = readTypedNumber(rest);
    // One minus was already taken off, so a second one, as in "--5", is refused instead of
    // cancelling the first.
    if (!value || (negative && *value < 0))
        return std::nullopt;
    return negative ? -*value : *value;
}

// The nudge follows the sign, so both signs are cut toward zero: 12.349 becomes 1234.9, then 1234,
// then 12.34, and -12.349 becomes -12.34.
double CompletedCostGantTableCell::cutToHundredths(double amount)
{
    // A hair over the value first, so that a typed 0.29 (held as 0.28999…) stays 0.29.
    return std::trunc(amount * 100.0 + (amount >= 0 ? 1e-7 : -1e-7)) / 100.0;
}

QWidget *CompletedCostGantTableCell::createEditor(QWidget *parent, VLDocument *document, qint64 taskID) const
{
    TaskProtocolMTG *task = CellSupport::taskOf(document, taskID);
    if (!task || task->isGroup())
        return nullptr;
    // No keystroke filter: one that drops what it dislikes turns "150" into 15 and "-10" into 10. The
    // whole text is judged when the edit ends, and the person is told what was wrong.
    return CellSupport::makeLineEditor(parent);
}

void CompletedCostGantTableCell::setEditorData(QWidget *widget, VLDocument *document, qint64 taskID) const
{
    TaskProtocolMTG *task = CellSupport::taskOf(document, taskID);
    if (!task)
        return;
    const QString text = m_amount == Amount::Completed ? byKind(task, [](auto *t) { return t->complitedStringValue(); })
                                                       : byKind(task, [](auto *t) { return t->taskCostStringValue(); });
    // commit later asks textUnchanged about this text, so the field must be filled through
    // setShownText.
    CellSupport::setShownText(static_cast<QLineEdit *>(widget), text);
}

// Returns an empty result without posting anything for a missing task or a group. Otherwise the
// outcome is a changed flag, a message, or neither when the value already matches.
TableCellEditor::Commit CompletedCostGantTableCell::commit(QWidget *widget, VLDocument *document, qint64 taskID) const
{
    TaskProtocolMTG *task = CellSupport::taskOf(document, taskID);
    if (!task || task->isGroup())
        return {};
    auto *editor = static_cast<QLineEdit *>(widget);
    const bool completion = m_amount == Amount::Completed;
    Commit result;
    // The shown text ("<1%", "33%", "€1 234.00") need not read back as the stored value: a text left
    // as shown changes nothing.
    if (!CellSupport::textUnchanged(editor)) {
        QString typed = editor->text().trimmed();
        const QString unchanged = TQLocalized::string(QStringLiteral("%1; nothing was changed."));
        if (completion) {
            const QString percent = DateLib::locale().percent();
            // The locale's percent sign may be longer than one character, so its own size is
            // chopped. A blank left before the sign, as in "33 %", is trimmed by readTypedNumber.
            if (typed.endsWith(QLatin1Char('%')) || (!percent.isEmpty() && typed.endsWith(percent)))
                typed.chop(typed.endsWith(QLatin1Char('%')) ? 1 : percent.size());
            // A cleared field means 0, not an unreadable entry.
            const std::optional<double> read = typed.isEmpty() ? std::optional<double>(0.0) : readTypedNumber(typed);
            if (!read) {
                result.message = unchanged.arg(
                    TQLocalized::string(QStringLiteral("“%1” is not a percentage")).arg(editor->text().trimmed()));
            } else if (*read < 0.0 || *read > 100.0) {
                result.message = unchanged.arg(
                    TQLocalized::string(QStringLiteral("A completion lies between 0 and 100 %, not %1"))
                        .arg(editor->text().trimmed()));
            } else {
                double value = *read;
                auto *milestone = dynamic_cast<MileStone *>(task);
                // Any value above 0 completes a milestone, so 40 is stored as 100. The range check
                // has already run, so 150 is refused here too.
                if (milestone)
                    value = value > 0.0 ? 100.0 : 0.0;
                const float current = milestone ? milestone->complited() : dynamic_cast<Task *>(task)->complited();
                if (value != double(current)) {
                    milestone ? milestone->complited(float(value)) : dynamic_cast<Task *>(task)->complited(float(value));
                    result.changed = true;
                }
            }
        } else {
            const std::optional<double> read = typed.isEmpty() ? std::optional<double>(0.0) : readCostText(typed);
            if (!read) {
                result.message =
                    unchanged.arg(TQLocalized::string(QStringLiteral("“%1” is not an amount")).arg(typed));
            } else if (*read > kMaxCost) {
                result.message = unchanged.arg(
                    TQLocalized::string(QStringLiteral("A cost can be at most 999 999 999.99, not %1")).arg(typed));
            } else {
                // The cut value is what gets compared, so typing 12.349 over a stored 12.34 is no
                // change.
                const double value = cutToHundredths(*read);
                if (value != task->taskCost()) {
                    task->taskCost(value);
                    result.changed = true;
                }
            }
        }
    }
    // Posted even when the text was refused or left alone, so a listener cannot take it as proof
    // of a change.
    CellSupport::post(completion ? QStringLiteral("GTVCompleteTask") : QStringLiteral("GTVCostTask"), taskID, document);
    return result;
}
