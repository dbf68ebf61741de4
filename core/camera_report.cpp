#include "core/camera_report.h"

#include <cstdio>

#include "core/camera_history_rules.h"

namespace lomtrak {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kHeading =
    "řádek;název;adresa;stav;naposledy OK;dostupnost 24 h;dostupnost 7 dní;počet kontrol";

// "7. 3. 2024 14:05:09", which Czech spreadsheets read as a date and time.
std::string MomentText(const Moment& moment) {
    char text[48];
    std::snprintf(text, sizeof text, "%d. %d. %d %02d:%02d:%02d", moment.day, moment.month,
                  moment.year, moment.hour, moment.minute, moment.second);
    return text;
}

}  // namespace

std::string CsvField(std::string_view text) {
    const bool formula = !text.empty() && (text.front() == '=' || text.front() == '+' ||
                                           text.front() == '-' || text.front() == '@');
    const bool quoted = formula || text.find_first_of(";\"\r\n") != std::string_view::npos ||
                        (!text.empty() && (text.front() == ' ' || text.back() == ' '));
    if (!quoted) return std::string(text);
    std::string field = "\"";
    if (formula) field += '\'';
    for (const char c : text) {
        if (c == '"') field += '"';
        field += c;
    }
    field += '"';
    return field;
}

std::string CameraReportCsv(std::span<const CameraReportRow> rows,
                            const std::function<Moment(std::int64_t)>& localTime) {
    std::string csv(kByteOrderMark);
    csv += kHeading;
    csv += kLineEnd;
    for (const CameraReportRow& row : rows) {
        csv += std::to_string(row.row);
        for (const std::string& field :
             {row.name, HistoryAddress(row.address), ScrubPasswords(row.status, row.address),
              row.lastOk ? MomentText(localTime(*row.lastOk)) : std::string(kNeverOk),
              AvailabilityText(row.availability24h), AvailabilityText(row.availability7d)}) {
            csv += ';';
            csv += CsvField(field);
        }
        csv += ';';
        csv += std::to_string(row.checks);
        csv += kLineEnd;
    }
    return csv;
}

}  // namespace lomtrak
