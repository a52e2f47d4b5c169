#pragma once

#include <QtGlobal>

#include <cmath>

// A length worked out from rates and efforts lands a rounding error beside the whole second it stands
// for: a rate summed from fractions (0.05 + 0.01 is 0.060000000000000005) turns 14 working days into
// 403,199.99999999994 seconds, which cut to whole seconds reads 13d 23:59:59.
namespace derivedseconds {

// Within a millisecond of a whole second, that second; any other length as it is.
inline double snapped(double seconds)
{
    const double nearest = std::round(seconds);
    return std::fabs(seconds - nearest) < 1e-3 ? nearest : seconds;
}

// The whole seconds of such a length: snapped, then cut toward zero.
inline qint64 whole(double seconds)
{
    return qint64(std::trunc(snapped(seconds)));
}

} // namespace derivedseconds
