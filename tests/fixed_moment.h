#pragma once

#include "core/date_time_format.h"

namespace lomtrak::test {

// The moment the camera check's tests expand "\xA7t" at: 7. 3. 2024 14:05:09.
inline Moment FixedMoment() { return {2024, 3, 7, 14, 5, 9, 0, 1709816709}; }

}  // namespace lomtrak::test
