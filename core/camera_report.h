#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "core/date_time_format.h"

namespace lomtrak {

// One line of the camera check's report ("Uložit přehled…"), texts in UTF-8.
struct CameraReportRow {
    int row = 0;                         // the entry's number in the list, from 1
    std::string name;                    // the name cell
    std::string address;                 // the path cell; its passwords never reach the report
    std::string status;                  // the line's status as the window shows it
    std::optional<std::int64_t> lastOk;  // seconds since 1970 UTC; nothing: never
    std::optional<int> availability24h;  // percent; nothing without checks
    std::optional<int> availability7d;
    std::int64_t checks = 0;  // checks the history holds
};

// The report as a CSV file for Czech spreadsheets: UTF-8 with its byte order mark, fields
// separated by ';', lines ended by CR LF, a heading line first. A field holding ';', '"', a
// line break or a space at either end is quoted ("" for a quote); one that a spreadsheet would
// run as a formula (starting with '=', '+', '-' or '@') is quoted with a leading apostrophe.
// `localTime` gives the local time of a moment in seconds since 1970 UTC (the caller's zone).
std::string CameraReportCsv(std::span<const CameraReportRow> rows,
                            const std::function<Moment(std::int64_t)>& localTime);

// A field of the report as CameraReportCsv writes it.
std::string CsvField(std::string_view text);

}  // namespace lomtrak
