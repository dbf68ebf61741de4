#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace lomtrak {

// Whether a camera that answers with a picture still shows a live one: the rules that tell a
// fresh picture from a frozen camera, a stale picture and a provider's placeholder. Times are
// milliseconds since the epoch, UTC; local times come from a LocalOffset the caller gives.

// SHA-256 of a picture's bytes.
using PictureHash = std::array<std::uint8_t, 32>;

// The local time's offset from UTC in seconds at an instant (ms since the epoch). Asked per
// instant, so that a picture first seen before a change to summer time keeps its own offset.
using LocalOffset = std::function<int(std::int64_t utcMs)>;
// The offset of the process's time zone (TZ, else the system's) at that instant.
int SystemLocalOffset(std::int64_t utcMs);

// One answer of a row's check.
struct FreshnessAnswer {
    std::int64_t beganMs = 0;  // when the check began
    // A picture arrived (false: the row failed, whatever the reason).
    bool picture = false;
    // A 304 Not Modified to a conditional request: the last picture stands, nothing was read.
    bool notModified = false;
    PictureHash hash{};  // of the picture's bytes; not read for a 304 or a failure
    // The caller's pixel comparison found this picture the same as the previous one (a burnt-in
    // clock or caption changed, nothing else). Never set when there was no previous picture.
    bool samePixels = false;
    std::optional<std::int64_t> lastModifiedMs;  // the answer's Last-Modified, if any
    // The watch's interval at this answer (the spin box's value, also for a single pass); a
    // row is never frozen while it is 0 or less.
    std::int64_t intervalMs = 0;
};

// What the rules know of a row, fed answer by answer. A plain struct, so that the history of
// checks can seed it and it survives a restart.
struct FreshnessState {
    bool hasPicture = false;
    PictureHash hash{};             // the current picture's bytes
    std::int64_t firstSeenMs = 0;   // the first answer with the current picture
    std::int64_t lastSeenMs = 0;    // the latest answer with it
    std::int64_t lastChangeMs = 0;  // when a different picture last arrived (the first one counts)
    int sameAnswers = 0;            // answers with the current picture, the first included
    std::optional<std::int64_t> lastModifiedMs;  // the latest Last-Modified the server sent
    std::int64_t intervalMs = 0;                 // the watch's interval at the latest answer
};

// A row turns frozen after this many answers with the same picture ...
inline constexpr int kFrozenAfterAnswers = 3;
// ... that span at least this many intervals.
inline constexpr int kFrozenAfterIntervals = 2;
// A Last-Modified older than this at the check makes the picture stale.
inline constexpr std::int64_t kStaleAfterMs = 24LL * 60 * 60 * 1000;
// Pictures that at least this many distinct web addresses share in one pass are placeholders.
inline constexpr int kPlaceholderAddresses = 3;

// Takes one answer into `state`. The same picture is the same bytes, a 304, or the caller's
// samePixels; anything else starts a new picture and so ends a freeze at once. A 304 before
// any picture is known changes nothing (there is no picture to repeat). A 304 without
// Last-Modified keeps the one the picture came with; a picture without one clears it.
//
// A failure neither ends nor extends a freeze: it says nothing of the picture, so the same
// picture after an outage continues the run (with its first-seen time), and the outage's
// answers are not counted as the same picture either.
void FeedAnswer(FreshnessState& state, const FreshnessAnswer& answer);

// kFrozenAfterAnswers answers with the same picture spanning kFrozenAfterIntervals intervals
// of the latest answer. A timer may fire up to 5 % early (Qt's coarse timers), so the span
// may fall short by 5 % of the interval.
bool IsFrozen(const FreshnessState& state);
// The latest Last-Modified was older than kStaleAfterMs at the latest answer.
bool IsStale(const FreshnessState& state);

// What the placeholder rules say of a row's current picture (PlaceholderIndex::Facts).
struct PlaceholderFacts {
    int sharedAddresses = 0;  // distinct web addresses whose current picture is the row's
    bool marked = false;      // the user marked the picture as a placeholder
    bool Holds() const { return marked || sharedAddresses >= kPlaceholderAddresses; }
};

enum class Freshness { kFresh, kFrozen, kStale, kPlaceholder };

// The verdict on a row that answered with a picture. When several hold, a placeholder wins
// (the picture is not the camera's at all: look at the provider, not the camera), then stale
// (the server's own date tells the picture's age, which is earlier and surer than the first
// time this program saw it), then frozen.
Freshness Judge(const FreshnessState& state, PlaceholderFacts placeholder);

// The status of a row that is not fresh, as the window shows it (UTF-8), "" for a fresh one:
// "Zástupný obrázek: označený" (the user's mark wins over a shared picture),
// "Zástupný obrázek: stejný u 3 kamer", "Stará: obrázek z 3. 1. 2024 14:05",
// "Zamrzlá: stejný obrázek od 14:05" ("od 3. 1. 14:05" when not the day of `nowMs`).
std::string FreshnessStatus(const FreshnessState& state, PlaceholderFacts placeholder,
                            std::int64_t nowMs, const LocalOffset& offset);

// Each status on its own, for callers that hold the facts apart.
std::string FrozenStatus(std::int64_t firstSeenMs, std::int64_t nowMs, const LocalOffset& offset);
std::string StaleStatus(std::int64_t lastModifiedMs, const LocalOffset& offset);
std::string SharedPlaceholderStatus(int addresses);
inline constexpr std::string_view kMarkedPlaceholderStatus = "Zástupný obrázek: označený";

// The column "Změna": "14:05:09", or "3. 1. 14:05:09" when not the day of `nowMs`.
std::string ChangeTimeText(std::int64_t changeMs, std::int64_t nowMs, const LocalOffset& offset);

struct PictureHashHasher {
    std::size_t operator()(const PictureHash& hash) const noexcept;
};

// Which rows' current answers share a picture: "one pass" of the watch, whose rows are checked
// at different times, is every row's latest answer. Each call costs the same however many rows
// there are. Rows are the caller's stable keys; addresses are as the row requested them, so
// two rows with the same address count once.
class PlaceholderIndex {
public:
    using Row = std::uint64_t;

    // The row's current answer is picture `hash` from `address`. A local file (webAddress
    // false) takes part in the user's marks but never counts among the shared addresses.
    void SetPicture(Row row, std::string_view address, bool webAddress, const PictureHash& hash);
    // The row has no current picture: it failed, is not checked, or left the list.
    void Clear(Row row);

    // Distinct web addresses whose current picture is the row's; 0 for a row without a
    // picture or a local file.
    int SharedAddresses(Row row) const;
    PlaceholderFacts Facts(Row row) const;

    // The user's marks, kept until unmarked; they hold for every row, local files too.
    void Mark(const PictureHash& hash) { marked_.insert(hash); }
    void Unmark(const PictureHash& hash) { marked_.erase(hash); }
    bool IsMarked(const PictureHash& hash) const { return marked_.count(hash) != 0; }

private:
    struct Current {
        PictureHash hash;
        std::string address;
        bool web;
    };
    // Rows with the picture per address: an address leaves when its last row does.
    using Addresses = std::unordered_map<std::string, int>;

    void Leave(const Current& current);

    std::unordered_map<Row, Current> rows_;
    std::unordered_map<PictureHash, Addresses, PictureHashHasher> pictures_;
    std::unordered_set<PictureHash, PictureHashHasher> marked_;
};

}  // namespace lomtrak
