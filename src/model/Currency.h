#pragma once

#include <QString>

// The project currency as an ISO 4217 code, with the text of an amount of money.
class Currency
{
public:
    // The currency of the user's locale; "USD" when the locale has none.
    Currency();
    // Stored as given, not validated.
    explicit Currency(const QString &code) : m_ISOcode(code) {}
    static Currency initWithISOcode(const QString &code) { return Currency(code); }

    const QString &ISOcode() const { return m_ISOcode; }
    void setISOcode(const QString &code) { m_ISOcode = code; }

    // The amount in the locale's currency style for this code, grouped with a blank and with the
    // locale's decimal separator.
    QString stringLikeCostFromDouble(double amount) const;

    bool operator==(const Currency &) const = default;

private:
    QString m_ISOcode;
};
