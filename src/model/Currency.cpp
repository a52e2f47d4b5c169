/*
 * Turns currency codes into written symbols and back, and writes amounts of money in the style of
 * the user's locale. Both directions read Qt's locale data into a static table, filled on first
 * use from the locales Qt lists and not changed afterwards. The user's locale is no part of those
 * tables: it is asked from DateLib on each call, so a change of locale takes effect without a
 * rebuild. Reading a file's currency weighs its code against its symbol through both lookups,
 * while writing an amount needs only the symbol of the stored code.
 */
#include "model/Currency.h"
#include "model/CurrencySymbols.h"

#include "model/NumberFormatterSettings.h"
#include "platform/DateLib.h"

#include <QHash>
#include <QLocale>
#include <QSet>

#include <cmath>

namespace {

// Currencies written without minor units.
const QSet<QString> &zeroDecimalCodes()
{
    static const QSet<QString> codes{"BIF", "CLP", "DJF", "GNF", "ISK", "JPY", "KMF", "KRW", "PYG",
                                     "RWF", "UGX", "UYI", "VND", "VUV", "XAF", "XOF", "XPF"};
    return codes;
}

// The symbol of a code as the locales of the user's language write it, else as any locale does, else
// the code itself. Built once.
QString symbolForCode(const QString &code, const QLocale &userLocale)
{
    struct Table
    {
        QHash<QString, QString> anyLanguage;
        // Keyed by the language number and the code, so that one currency can have a different
        // symbol in each language.
        QHash<QPair<int, QString>, QString> byLanguage;
        // Codes whose entry in anyLanguage came from an English locale; a second English locale
        // then leaves that entry alone.
        QSet<QString> english;
    };
    static const Table table = [] {
        Table t;
        const QList<QLocale> locales =
            QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory);
        for (const QLocale &locale : locales) {
            const QString iso = locale.currencySymbol(QLocale::CurrencyIsoCode);
            const QString symbol = locale.currencySymbol(QLocale::CurrencySymbol);
            if (iso.isEmpty() || symbol.isEmpty())
                continue;
            // English forms win for users of other languages; otherwise the first locale met.
            if (!t.anyLanguage.contains(iso) || (locale.language() == QLocale::English && !t.english.contains(iso))) {
                // Inserting replaces an earlier value: a symbol first taken from a French locale
                // gives way to the first English one, and later locales change nothing.
                t.anyLanguage.insert(iso, symbol);
                if (locale.language() == QLocale::English)
                    t.english.insert(iso);
            }
            const QPair<int, QString> key(int(locale.language()), iso);
            if (!t.byLanguage.contains(key))
                t.byLanguage.insert(key, symbol);
        }
        return t;
    }();
    // The user's own locale comes before the table, which holds just the first locale met for a
    // language and may carry another territory's form.
    if (userLocale.currencySymbol(QLocale::CurrencyIsoCode) == code) {
        const QString own = userLocale.currencySymbol(QLocale::CurrencySymbol);
        if (!own.isEmpty())
            return own;
    }
    // Empty symbols were skipped while building, so an empty result here means that the language
    // has no entry.
    const QString byLanguage = table.byLanguage.value({int(userLocale.language()), code});
    if (!byLanguage.isEmpty())
        return byLanguage;
    return table.anyLanguage.value(code, code);
}

// The currency a symbol stands for. Symbols several currencies share go to the one most people mean by
// it; others to the first locale that writes it, English locales first.
QString codeForSymbol(const QString &symbol)
{
    // These entries go in first and are not overwritten below, so "$" stays USD however many
    // locales write it for their own dollar.
    static const QHash<QString, QString> table = [] {
        QHash<QString, QString> t{{QStringLiteral("$"), QStringLiteral("USD")},   {QStringLiteral("US$"), QStringLiteral("USD")},
                                  {QStringLiteral("\u00a3"), QStringLiteral("GBP")}, {QStringLiteral("\u20ac"), QStringLiteral("EUR")},
                                  {QStringLiteral("\u00a5"), QStringLiteral("JPY")}, {QStringLiteral("\u20b9"), QStringLiteral("INR")},
                                  {QStringLiteral("kr"), QStringLiteral("SEK")},  {QStringLiteral("Fr."), QStringLiteral("CHF")},
                                  {QStringLiteral("CHF"), QStringLiteral("CHF")}};
        QHash<QString, QString> english;
        QHash<QString, QString> any;
        const QList<QLocale> locales =
            QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory);
        for (const QLocale &locale : locales) {
            const QString iso = locale.currencySymbol(QLocale::CurrencyIsoCode);
            const QString shown = locale.currencySymbol(QLocale::CurrencySymbol);
            if (iso.isEmpty() || shown.isEmpty())
                continue;
            if (locale.language() == QLocale::English && !english.contains(shown))
                english.insert(shown, iso);
            if (!any.contains(shown))
                any.insert(shown, iso);
        }
        // The English locales' symbols are in the general table too, so walking that one covers
        // both; the English code is preferred where there is one.
        for (auto it = any.cbegin(); it != any.cend(); ++it) {
            if (!t.contains(it.key()))
                t.insert(it.key(), english.value(it.key(), it.value()));
        }
        return t;
    }();
    return table.value(symbol.trimmed());
}

// Checks the form only, three letters from A to Z: "ZZZ" passes and "usd" does not, so callers
// convert to upper case first.
bool isISOCode(const QString &code)
{
    if (code.size() != 3)
        return false;
    for (const QChar c : code) {
        if (c < QLatin1Char('A') || c > QLatin1Char('Z'))
            return false;
    }
    return true;
}

} // namespace

std::optional<Currency> currencyFromCodeAndSymbol(const QString &code, const QString &symbol)
{
    const QString upper = code.trimmed().toUpper();
    const QString shown = symbol.trimmed();
    const bool knownCode = isISOCode(upper);
    // The code wins when the symbol agrees with it or adds nothing. "USD" with "€" fails this
    // test, and the symbol lookup below then gives EUR.
    if (knownCode && (shown.isEmpty() || shown == upper || currencySymbol(Currency(upper)) == shown))
        return Currency(upper);
    const QString bySymbol = codeForSymbol(shown);
    if (!bySymbol.isEmpty())
        return Currency(bySymbol);
    // The symbol is unknown, so a well-formed code is still better than no currency.
    if (knownCode)
        return Currency(upper);
    return std::nullopt;
}

QString currencySymbol(const Currency &currency)
{
    return symbolForCode(currency.ISOcode(), DateLib::locale());
}

Currency::Currency()
{
    const QString code = DateLib::locale().currencySymbol(QLocale::CurrencyIsoCode);
    m_ISOcode = code.isEmpty() ? QStringLiteral("USD") : code;
}

QString Currency::stringLikeCostFromDouble(double amount) const
{
    // NaN and infinity have no text as money and give an empty string.
    if (!std::isfinite(amount))
        return {};
    const QLocale locale = DateLib::locale();
    const int digits = zeroDecimalCodes().contains(m_ISOcode.toUpper()) ? 0 : 2;
    const QString number = NumberFormatterSettings::formatterGroupSymbol(std::fabs(amount), digits, digits);
    // The locale's placement of symbol and sign, learnt from a sample with a marker for the symbol.
    const QString marker = QStringLiteral("\u0001");
    // A small negative amount whose digits read the same as zero is written without a minus sign.
    const bool negative = amount < 0 && number != NumberFormatterSettings::formatterGroupSymbol(0, digits, digits);
    QString sample = locale.toCurrencyString(negative ? -1.0 : 1.0, marker, 0);
    // The sample holds its 1 in the locale's own digits, so it is searched for in that form too.
    const QString one = locale.toString(1);
    const qsizetype at = sample.indexOf(one);
    if (at < 0)
        return (negative ? QStringLiteral("-") : QString()) + symbolForCode(m_ISOcode, locale) + number;
    // The number goes in before the symbol, because replacing the marker first could shift the
    // position found. With the symbol last, -1234.5 goes from "-1 ¤" (¤ for the marker) through
    // "-1 234,50 ¤" to "-1 234,50 €".
    sample.replace(at, one.size(), number);
    sample.replace(marker, symbolForCode(m_ISOcode, locale));
    return sample;
}
