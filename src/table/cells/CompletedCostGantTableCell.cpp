#include "table/cells/CompletedCostGantTableCell.h"

#include "platform/DateLib.h"
#include "scheduling/Group.h"
#include "scheduling/MileStone.h"
#include "scheduling/Task.h"

#include <QLocale>

#include <cmath>
#include <cstdlib>
#include <limits>

namespace {
constexpr double kMaxCost = 999999999.99;

// The leading number of a text the way the C library reads it: 0 when there is none.
double leadingNumber(const QString &text)
{
    const QByteArray bytes = text.toLatin1();
    return std::strtod(bytes.constData(), nullptr);
}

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
} // namespace

NumberFieldValidator::NumberFieldValidator(double minimum, double maximum, QObject *parent)
    : QValidator(parent), m_minimum(minimum), m_maximum(maximum)
{
}

QValidator::State NumberFieldValidator::validate(QString &input, int &) const
{
    if (input == m_previous)
        return Acceptable;
    // What was inserted: the part between the common beginning and the common end.
    qsizetype prefix = 0;
    while (prefix < input.size() && prefix < m_previous.size() && input[prefix] == m_previous[prefix])
        ++prefix;
    qsizetype suffix = 0;
    while (suffix < input.size() - prefix && suffix < m_previous.size() - prefix
           && input[input.size() - 1 - suffix] == m_previous[m_previous.size() - 1 - suffix])
        ++suffix;
    const QString inserted = input.mid(prefix, input.size() - prefix - suffix);
    if (!inserted.isEmpty() && !QStringLiteral("0123456789.").contains(inserted.front()))
        return Invalid;
    if (input.count(QLatin1Char('.')) > 1)
        return Invalid;
    const double value = leadingNumber(input);
    if (value < m_minimum || value > m_maximum)
        return Invalid;
    m_previous = input;
    return Acceptable;
}

double CompletedCostGantTableCell::readTypedNumber(const QString &text)
{
    QString cleaned;
    for (QChar c : text) {
        if (QStringLiteral("0123456789.,").contains(c))
            cleaned.append(c == QLatin1Char(',') ? QLatin1Char('.') : c);
    }
    return leadingNumber(cleaned);
}

std::optional<double> CompletedCostGantTableCell::readCurrencyText(const QString &text)
{
    const QLocale locale = DateLib::locale();
    QString number;
    for (QChar c : text) {
        if (c.isDigit() || c == locale.decimalPoint().front() || c == locale.groupSeparator().front())
            number.append(c);
    }
    if (number.isEmpty() || !number.contains(locale.groupSeparator()))
        return std::nullopt;
    bool ok = false;
    const double value = locale.toDouble(number, &ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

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
    QLineEdit *editor = CellSupport::makeLineEditor(parent);
    if (m_amount == Amount::Completed)
        editor->setValidator(new NumberFieldValidator(0.0, 100.0, editor));
    else
        editor->setValidator(new NumberFieldValidator(-std::numeric_limits<double>::infinity(), kMaxCost, editor));
    return editor;
}

void CompletedCostGantTableCell::setEditorData(QWidget *widget, VLDocument *document, qint64 taskID) const
{
    TaskProtocolMTG *task = CellSupport::taskOf(document, taskID);
    if (!task)
        return;
    const QString text = m_amount == Amount::Completed ? byKind(task, [](auto *t) { return t->complitedStringValue(); })
                                                       : byKind(task, [](auto *t) { return t->taskCostStringValue(); });
    auto *editor = static_cast<QLineEdit *>(widget);
    if (auto *validator = dynamic_cast<NumberFieldValidator *>(const_cast<QValidator *>(editor->validator())))
        validator->prime(text);
    CellSupport::setShownText(editor, text);
}

TableCellEditor::Commit CompletedCostGantTableCell::commit(QWidget *widget, VLDocument *document, qint64 taskID) const
{
    TaskProtocolMTG *task = CellSupport::taskOf(document, taskID);
    if (!task || task->isGroup())
        return {};
    auto *editor = static_cast<QLineEdit *>(widget);
    const bool completion = m_amount == Amount::Completed;
    Commit result;
    // The shown text ("<1%", "33%", "€1,234.00") does not read back as the stored value: a text left
    // as shown changes nothing.
    if (!CellSupport::textUnchanged(editor)) {
        if (completion) {
            double value = readTypedNumber(editor->text());
            auto *milestone = dynamic_cast<MileStone *>(task);
            if (milestone)
                value = value > 0.0 ? 100.0 : 0.0;
            const float current = milestone ? milestone->complited() : dynamic_cast<Task *>(task)->complited();
            if (value != double(current)) {
                milestone ? milestone->complited(float(value)) : dynamic_cast<Task *>(task)->complited(float(value));
                result.changed = true;
            }
        } else {
            const std::optional<double> shown = readCurrencyText(editor->text());
            const double value = cutToHundredths(shown ? *shown : readTypedNumber(editor->text()));
            if (value != task->taskCost()) {
                task->taskCost(value);
                result.changed = true;
            }
        }
    }
    CellSupport::post(completion ? QStringLiteral("GTVCompleteTask") : QStringLiteral("GTVCostTask"), taskID, document);
    return result;
}
