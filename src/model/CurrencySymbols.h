#pragma once

#include "model/Currency.h"

#include <optional>

// The currency a file names by its code and the symbol it shows: the code when its symbol is the file's
// (or the file has no symbol), otherwise the currency that symbol stands for, otherwise the code. None
// when neither says anything this knows.
std::optional<Currency> currencyFromCodeAndSymbol(const QString &code, const QString &symbol);

// The symbol amounts of the currency are written with for the user's language.
QString currencySymbol(const Currency &currency);
