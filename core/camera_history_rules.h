#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace lomtrak {

// The rules of the camera history (Historie kamer): what a check leaves behind, how checks
// roll up into hours, how long each kind of row is kept, and what the window reads back. Times
// are whole seconds since 1970-01-01 00:00:00 UTC; hours are counted from then too.

// How one check of an entry ended. The values are stored in the database, and a larger one is
// a worse state: an hour's mark shows its largest. Never renumber them.
enum class CameraHistoryState : std::uint8_t {
    kAnswers = 0,      // a fresh picture: not frozen, not stale, not a placeholder
    kSkipped = 1,      // not checked (no address, stopped, an invalid address)
    kStale = 2,        // Last-Modified older than a day
    kFrozen = 3,       // the same picture for too long
    kPlaceholder = 4,  // a provider's "camera offline" picture
    kUnreachable = 5,  // no picture at all
};
inline constexpr int kCameraHistoryStates = 6;

// Only a fresh picture counts as the camera working: for "Naposledy OK" and the availability.
constexpr bool IsFresh(CameraHistoryState state) { return state == CameraHistoryState::kAnswers; }
// The state stored as `code`; nothing for a code no version of the program writes.
std::optional<CameraHistoryState> StateOfCode(std::int64_t code);
constexpr CameraHistoryState Worse(CameraHistoryState a, CameraHistoryState b) {
    return a < b ? b : a;
}

inline constexpr std::int64_t kSecondsPerHour = 3600;
constexpr std::int64_t HourOf(std::int64_t time) {
    return (time >= 0 ? time : time - (kSecondsPerHour - 1)) / kSecondsPerHour;
}

// One check as the roll-up and the picture rules see it.
struct HistoryCheck {
    std::int64_t time = 0;
    CameraHistoryState state = CameraHistoryState::kSkipped;
    std::string pictureHash;   // bytes; empty without a picture
    bool notModified = false;  // a 304: the picture of the previous answer stands
};

// An entry's checks within one hour, as they are kept after their own rows have gone.
struct HourSummary {
    std::int64_t hour = 0;
    int checks = 0;
    int fresh = 0;
    CameraHistoryState worst = CameraHistoryState::kAnswers;
    std::optional<std::int64_t> lastFresh;
    std::string lastHash;  // of the hour's last picture
};
// Folds `check` (of `summary.hour`) into the hour, checks in the order they were made.
void AddToHour(HourSummary& summary, const HistoryCheck& check);

// How long each kind of row is kept, measured back from `now`.
inline constexpr std::int64_t kCheckRowsKept = 48 * kSecondsPerHour;
inline constexpr std::int64_t kHourRowsKept = 90 * 24 * kSecondsPerHour;
struct RetentionCutoffs {
    std::int64_t checksBefore = 0;  // a check earlier than this goes (its hour keeps it)
    std::int64_t hoursBefore = 0;   // an hour earlier than this goes
};
RetentionCutoffs RetentionAt(std::int64_t now);

// The share of checks that found a fresh picture, in whole percent rounded down, so that
// "100 %" means every check; nothing without checks.
std::optional<int> AvailabilityPercent(std::int64_t checks, std::int64_t fresh);
// "97 %"; "–" without checks.
std::string AvailabilityText(std::optional<int> percent);
inline constexpr std::string_view kNeverOk = "nikdy";
inline constexpr std::string_view kNoAvailability = "–";

// The windows the availability is measured over: the hour of `now` and the hours before it.
inline constexpr int kDayHours = 24;
inline constexpr int kWeekHours = 7 * 24;
constexpr std::int64_t FirstHourOf(std::int64_t now, int hours) { return HourOf(now) - hours + 1; }

// The 24-hour strip: the worst state of each of the last 24 hours, the oldest first and the
// hour of `now` last; nothing for an hour without checks. Hours outside the strip are ignored.
using HourStrip = std::array<std::optional<CameraHistoryState>, kDayHours>;
HourStrip StripOf(std::int64_t now, std::span<const HourSummary> hours);
// Marks a single hour's worst state into `strip`, as StripOf does for each of its hours.
void MarkStrip(HourStrip& strip, std::int64_t now, std::int64_t hour, CameraHistoryState worst);

// What the freshness rules need of an entry's picture across a restart.
struct PictureRun {
    std::string hash;            // the current picture; empty before the first one
    std::int64_t firstSeen = 0;  // when the current picture was first seen
    std::int64_t changed = 0;    // when the picture last changed
    int sameCount = 0;           // consecutive answers with it, the first included
};
// The run after `check`: a picture with other bytes starts a new run; the same bytes or a 304
// continue it; a check without a picture leaves it as it was.
PictureRun NextRun(const PictureRun& run, const HistoryCheck& check);

// An entry's address as the history keeps it: the password of a web address's user part and
// the values of query parameters that carry one (password, pwd, pass, passwd, heslo) written as
// "***". Everything else stays as the path cell holds it, so that it stays the entry's key.
std::string HistoryAddress(std::string_view address);
// `text` with every occurrence of a password of `address` (as written, and percent-encoded)
// written as "***": for texts that may quote the address, such as a network error.
std::string ScrubPasswords(std::string_view text, std::string_view address);

}  // namespace lomtrak
