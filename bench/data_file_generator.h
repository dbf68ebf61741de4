#pragma once

#include <string>

namespace lomtrak::bench {

// The bytes of a data file with `entries` entries, as the editor's users keep them: section
// Main with CR LF lines, camera names and addresses of realistic length holding CP1250
// letters and the timestamp mark "\xA7t", about half the entries with a Cam and a format
// value, and a short second section after it. The same count and seed give the same bytes.
// Every line stays below 200 bytes so that libinih's default line buffer reads it whole.
std::string GenerateDataFile(int entries, unsigned seed = 1);

}  // namespace lomtrak::bench
