#pragma once

#include "platform/Date.h"

namespace testsupport {

// A local wall-clock instant in the time zone the tests run in.
Date localDate(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

} // namespace testsupport
