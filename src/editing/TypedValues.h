#pragma once

#include <QString>

#include <optional>

class ProjectSettings;

// Readers of what a person types into the outline's cells and the inspectors: each reads the whole
// text or nothing, so that an entry that does not read changes nothing and the caller can say why.
namespace TypedValues {

// Seconds of one arrow-key step: the first of hours, days and weeks the display units show, else an
// hour.
double stepLength(const ProjectSettings &settings, bool effort);
// A duration text in the display units of the amount; false, with the reason, when it cannot be read
// or is negative. An empty text reads as 0.
bool readSeconds(const ProjectSettings &settings, bool effort, const QString &text, double *seconds,
                 QString *why = nullptr);
// What to tell when a duration or effort typed as `typed` (`seconds` once read) is more than a task
// holds and the task now holds the most (`heldSeconds`, shown as `held`); empty otherwise.
QString cutAmountNote(bool effort, const QString &typed, double seconds, double heldSeconds, const QString &held);
// A lag as duration text with an optional sign ("-2d" is a lead), in the duration's display units; a
// longer one reads as the longest lag a relation keeps. An empty text reads as 0.
bool readLag(const ProjectSettings &settings, const QString &text, double *seconds, QString *why = nullptr);

// A typed number read whole: in the user's locale (its decimal separator and grouping), else as digits
// with one point or comma for the decimals; a leading minus is kept. Empty when any of the text does
// not read.
std::optional<double> readTypedNumber(const QString &text);
// A cost as typed or as the currency text shows it ("€1 234.50"): the currency's sign or code around
// the number is left aside. Empty when the rest is not a number.
std::optional<double> readCostText(const QString &text);
// The number a text being typed begins with, as the keystroke checks bound it: digits with one
// decimal separator (the locale's, a point or a comma; "12," is 12); 0 when it begins with none.
double leadingTypedNumber(const QString &text);
// The characters a typed number takes for its decimals: the locale's separator, a point and a comma.
// A keystroke check that lets one of them stand never refuses a decimal comma.
bool isTypedDecimalSeparator(QChar c);
// How many of those a text holds.
int typedDecimalSeparators(const QString &text);
// Cut, not rounded, to whole hundredths.
double cutToHundredths(double amount);

} // namespace TypedValues
