/*
 * Splits an amount in seconds into five whole counts, lets each be edited, and joins them again.
 * m_propertyForChange holds the amount and m_periodsCount its split; setupPeriodsCounts goes from
 * the first to the second, saveResults goes back, and startValue writes the counts into the
 * fields. A finished edit runs saveResults, then setupPeriodsCounts, then startValue, so the host
 * gets the new amount before the fields show it normalised. The host sets the document, amount and
 * callbacks before showing the popup, because showEvent does the first split.
 */
#include "table/cells/DurationEffortSettingsViewController.h"

#include "document/VLDocument.h"
#include "model/ProjectSettings.h"
#include "platform/Localized.h"
#include "platform/NotificationCenter.h"
#include "appearance/AppFonts.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QValidator>

#include <cmath>

namespace {
// Unit codes of the five fields, from years down to hours.
constexpr int kUnitCodes[5] = {6, 5, 4, 3, 2};
constexpr int kMaxFieldLength = 5;

// Settings' lengths when the document has none: 8-hour days, 5-day weeks, 20-day months, 240-day years.
double defaultLength(int unit)
{
    // Each length builds on the 8-hour day: 5 x 28800 = 144000 for a week, 20 x 28800 = 576000 for
    // a month, 240 x 28800 = 6912000 for a year.
    switch (unit) {
    case 2: return 3600.0;
    case 3: return 28800.0;
    case 4: return 144000.0;
    case 5: return 576000.0;
    case 6: return 6912000.0;
    default: return 0.0;
    }
}

// A count field: an inserted text begins with a digit or "-", and the text stays at most five long.
class CountValidator : public QValidator
{
public:
    explicit CountValidator(QLineEdit *field) : QValidator(field), m_field(field) {}
    State validate(QString &input, int &) const override
    {
        if (input.size() > kMaxFieldLength)
            return Invalid;
        const QString previous = m_previous;
        // The inserted part is what remains between the common start and the common end of the old
        // and new text. From "12" to "1-2" the start is "1", the end is "2" and the insertion is
        // "-", which passes; "1a2" is refused.
        qsizetype prefix = 0;
        while (prefix < input.size() && prefix < previous.size() && input[prefix] == previous[prefix])
            ++prefix;
        qsizetype suffix = 0;
        // Subtracting the prefix keeps the two matches from overlapping: going from "11" to "111"
        // the prefix takes both old digits, so one "1" is left as inserted.
        while (suffix < input.size() - prefix && suffix < previous.size() - prefix
               && input[input.size() - 1 - suffix] == previous[previous.size() - 1 - suffix])
            ++suffix;
        const QString inserted = input.mid(prefix, input.size() - prefix - suffix);
        // A pure deletion inserts nothing and passes, so a field can be emptied.
        if (!inserted.isEmpty() && !QStringLiteral("0123456789-").contains(inserted.front()))
            return Invalid;
        // Only accepted text becomes the new baseline. The result is Acceptable even for an empty
        // text or a lone "-", because QLineEdit holds back editingFinished while its input is not
        // acceptable.
        m_previous = input;
        return Acceptable;
    }
    // Const, with a mutable baseline, because QLineEdit::validator() hands out a const pointer.
    void prime(const QString &text) const { m_previous = text; }

private:
    QLineEdit *m_field;
    mutable QString m_previous;
};
} // namespace

DurationEffortSettingsViewController::DurationEffortSettingsViewController(QWidget *parent) : QFrame(parent, Qt::Popup)
{
    // The click that closes the popup is not passed on to the widget beneath it.
    setAttribute(Qt::WA_NoMouseReplay);
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    auto *layout = new QGridLayout(this);
    const QString titles[5] = {QStringLiteral("Years"), QStringLiteral("Months"), QStringLiteral("Weeks"),
                               QStringLiteral("Days"), QStringLiteral("Hours")};
    for (int i = 0; i < 5; ++i) {
        m_labels[i] = new QLabel(TQLocalized::string(titles[i]), this);
        m_labels[i]->setFont(AppFonts::SFProTextLight13());
        m_fields[i] = new QLineEdit(this);
        m_fields[i]->setFont(AppFonts::SFProTextLight13());
        // The field is the validator's parent and so deletes it.
        m_fields[i]->setValidator(new CountValidator(m_fields[i]));
        m_fields[i]->setFixedWidth(56);
        m_fields[i]->setAlignment(Qt::AlignRight);
        layout->addWidget(m_labels[i], 0, i, Qt::AlignHCenter);
        layout->addWidget(m_fields[i], 1, i);
        connect(m_fields[i], &QLineEdit::editingFinished, this, [this, i] { controlTextDidEndEditing(i); });
    }
}

DurationEffortSettingsViewController::~DurationEffortSettingsViewController() = default;

void DurationEffortSettingsViewController::setSetValue(std::function<void(double)> setValue, SetOperation operation)
{
    // The operation only selects the notification name for ReloadKind::TaskInspector; the callback
    // alone stores the amount.
    m_setValue = std::move(setValue);
    m_operation = operation;
}

void DurationEffortSettingsViewController::setReload(std::function<void()> reload, ReloadKind kind)
{
    m_reload = std::move(reload);
    m_reloadKind = kind;
}

double DurationEffortSettingsViewController::unitLength(int index) const
{
    const int unit = kUnitCodes[index];
    const ProjectSettings *settings = m_document ? m_document->projectSettings() : nullptr;
    const double length = settings ? settings->effortUnitConversions().value(unit, 0.0) : 0.0;
    // A missing document, a missing entry and a length of zero or less all fall back to the
    // default, which keeps the divisor in setupPeriodsCounts from being such a value.
    return length > 0.0 ? length : defaultLength(unit);
}

void DurationEffortSettingsViewController::setupPeriodsCounts()
{
    double amount = m_propertyForChange;
    m_periodsCount.clear();
    for (int i = 0; i < 5; ++i) {
        const double length = std::floor(unitLength(i));
        // Truncation toward zero gives every count the sign of the amount. With the default
        // lengths 100000 seconds become 3 days (86400) and 3 hours (10800), and the last 2800
        // seconds appear in no field; -32400 becomes -1 day and -1 hour.
        const double count = std::trunc(amount / length);
        m_periodsCount.append(int(count));
        amount -= count * length;
    }
}

void DurationEffortSettingsViewController::startValue()
{
    for (int i = 0; i < 5; ++i) {
        const QString text = QString::number(m_periodsCount.value(i));
        // The baseline is set first, so the user's next edit is compared with this text and not
        // with the one it replaces.
        static_cast<const CountValidator *>(m_fields[i]->validator())->prime(text);
        m_fields[i]->setText(text);
    }
}

void DurationEffortSettingsViewController::controlTextDidEndEditing(int index)
{
    bool ok = false;
    int count = m_fields[index]->text().trimmed().toInt(&ok);
    // Text that is not a whole number, an empty field included, counts as 0.
    if (!ok)
        count = 0;
    if (!m_canBeMinus && count < 0)
        count = -count;
    m_periodsCount[index] = count;
    // saveResults must come first: setupPeriodsCounts rebuilds the counts from the stored amount
    // and would otherwise overwrite the one just typed. With default lengths, 9 hours alone are
    // stored as 32400 and come back as 1 day and 1 hour.
    saveResults();
    setupPeriodsCounts();
    startValue();
}

void DurationEffortSettingsViewController::saveResults()
{
    NotificationCenter &center = NotificationCenter::defaultCenter();
    center.postNotification(QStringLiteral("StartLoadingCycle"));
    double amount = 0.0;
    for (int i = 0; i < 5; ++i)
        amount += double(m_periodsCount.value(i)) * std::floor(unitLength(i));
    // With default lengths 11 years make 76032000 seconds, which is cut to 72000000 and then shown
    // as 10 years and 5 months.
    if (std::fabs(amount) > kMaxAmount)
        amount = std::copysign(kMaxAmount, amount);
    m_propertyForChange = amount;
    if (m_setValue)
        m_setValue(amount);
    // The loading cycle ends after the host has stored the amount and before it reloads.
    center.postNotification(QStringLiteral("StopLoadingCycle"));
    if (m_reload)
        m_reload();
    QString name;
    switch (m_reloadKind) {
    case ReloadKind::TaskInspector:
        if (m_operation == SetOperation::Effort)
            name = QStringLiteral("TTEffort");
        else if (m_operation == SetOperation::Duration)
            name = QStringLiteral("TTDuration");
        break;
    case ReloadKind::EffortCell: name = QStringLiteral("GTVEffortTask"); break;
    case ReloadKind::DurationCell: name = QStringLiteral("GTVDurationTask"); break;
    case ReloadKind::LagCell: name = QStringLiteral("TTConnectBuffer"); break;
    case ReloadKind::None: break;
    }
    // The name stays empty for ReloadKind::None, and for the task inspector when the operation is
    // Lag or None; nothing is posted then.
    if (!name.isEmpty())
        center.postNotification(name, QVariant(), m_document);
    startValue();
}

void DurationEffortSettingsViewController::showEvent(QShowEvent *event)
{
    m_isShowPopOver = true;
    setupPeriodsCounts();
    startValue();
    QFrame::showEvent(event);
}

void DurationEffortSettingsViewController::hideEvent(QHideEvent *event)
{
    // The flag allows one announcement per showing, and it is cleared first so that a listener
    // asking isShowPopOver already gets false.
    if (m_isShowPopOver) {
        m_isShowPopOver = false;
        NotificationCenter::defaultCenter().postNotification(QStringLiteral("TTConnectBuffer"), QVariant(), m_document);
    }
    QFrame::hideEvent(event);
}
