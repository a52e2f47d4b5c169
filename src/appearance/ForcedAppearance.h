#pragma once

#include "appearance/AppColors.h"

// Printing and export draw in the light appearance whatever the desktop shows; while one of these
// lives, every colour of AppColors resolves to that appearance.
class ScopedAppearance
{
public:
    explicit ScopedAppearance(AppColors::Appearance appearance);
    ~ScopedAppearance();
    ScopedAppearance(const ScopedAppearance &) = delete;
    ScopedAppearance &operator=(const ScopedAppearance &) = delete;

private:
    int m_previous;
};
