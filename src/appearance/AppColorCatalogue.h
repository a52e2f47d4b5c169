#pragma once

#include <span>

#include "appearance/VLColor.h"

// One named colour of the catalogue with its two appearance variants.
struct AppColorCatalogueEntry
{
    const char *name;
    VLColor light;
    VLColor dark;
};

// Every catalogue entry of the newest generation, in the palette's order.
std::span<const AppColorCatalogueEntry> appColorCatalogue();
