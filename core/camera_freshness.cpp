/*
 * Keeps a running record of a camera's answers and derives from it whether the picture is fresh,
 * stale, frozen or a placeholder. FeedAnswer updates the record, Judge weighs it together with the
 * facts from PlaceholderIndex, and FreshnessStatus words the verdict in Czech. The verdict is
 * worked out on demand and not stored, so it rests on answers being fed in the order their checks
 * began. PlaceholderIndex holds maps of its own, which SetPicture and Clear must change in step.
 */
#include "core/camera_freshness.h"

#include <cstring>
#include <ctime>

namespace lomtrak {

namespace {

// Rounds down where C++ division rounds towards zero, so times before 1970 fall in the right
// second and day: -1 / 1000 is 0 with remainder -1, and the differing signs make it -1.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    const std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

struct LocalTime {
    std::int64_t dayNumber;  // days since 1970-01-01, local
    int year, month, day, hour, minute, second;
};

// The civil date of a day number (H. Hinnant's days_from_civil, inverted), so that the core
// needs no time zone library: the offset is the caller's.
LocalTime ToLocal(std::int64_t utcMs, const LocalOffset& offset) {
    const std::int64_t seconds = FloorDiv(utcMs, 1000) + offset(utcMs);
    LocalTime t{};
    t.dayNumber = FloorDiv(seconds, 86400);
    const std::int64_t ofDay = seconds - t.dayNumber * 86400;
    t.hour = static_cast<int>(ofDay / 3600);
    t.minute = static_cast<int>(ofDay / 60 % 60);
    t.second = static_cast<int>(ofDay % 60);
    // 719468 counts the days from 1 March of year 0, so that a leap day ends its year; 146097 days
    // make 400 years. Day 0 gives era 4, doe 135080, yoe 369, doy 306 and mp 10, hence day 1,
    // month 1, year 369 + 1600 + 1 = 1970.
    const std::int64_t z = t.dayNumber + 719468;
    const std::int64_t era = FloorDiv(z, 146097);
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    t.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    t.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    t.year = static_cast<int>(yoe + era * 400 + (t.month <= 2 ? 1 : 0));
    return t;
}

// Takes 0 to 99: 7 gives "07", while 100 would start with ':'.
std::string TwoDigits(int n) {
    return std::string(1, static_cast<char>('0' + n / 10)) + static_cast<char>('0' + n % 10);
}

std::string DayMonth(const LocalTime& t) {
    return std::to_string(t.day) + ". " + std::to_string(t.month) + ". ";
}

std::string HoursMinutes(const LocalTime& t) {
    return TwoDigits(t.hour) + ":" + TwoDigits(t.minute);
}

// "d. M. " when `t` is not on the day of `nowMs`, else "".
std::string DateUnlessToday(const LocalTime& t, std::int64_t nowMs, const LocalOffset& offset) {
    return t.dayNumber == ToLocal(nowMs, offset).dayNumber ? std::string() : DayMonth(t);
}

}  // namespace

int SystemLocalOffset(std::int64_t utcMs) {
    const std::time_t time = static_cast<std::time_t>(FloorDiv(utcMs, 1000));
    std::tm local{};
    localtime_r(&time, &local);
    return static_cast<int>(local.tm_gmtoff);
}

void FeedAnswer(FreshnessState& state, const FreshnessAnswer& answer) {
    // A failure leaves the whole state alone, lastSeenMs and intervalMs included, so IsStale and
    // IsFrozen go on judging the last picture.
    if (!answer.picture && !answer.notModified) return;
    if (answer.notModified && !state.hasPicture) return;
    const bool same =
        state.hasPicture && (answer.notModified || answer.hash == state.hash || answer.samePixels);
    if (same) {
        ++state.sameAnswers;
        // The next comparison of bytes is with the latest picture, a clock's tick included.
        if (!answer.notModified) state.hash = answer.hash;
    } else {
        state.hasPicture = true;
        state.hash = answer.hash;
        state.firstSeenMs = answer.beganMs;
        state.lastChangeMs = answer.beganMs;
        state.sameAnswers = 1;
    }
    state.lastSeenMs = answer.beganMs;
    state.intervalMs = answer.intervalMs;
    if (answer.lastModifiedMs || !answer.notModified) state.lastModifiedMs = answer.lastModifiedMs;
}

bool IsFrozen(const FreshnessState& state) {
    // Without the interval test, an interval of 0 would ask for a span of 0, and three quick
    // answers would freeze the row.
    if (!state.hasPicture || state.sameAnswers < kFrozenAfterAnswers || state.intervalMs <= 0)
        return false;
    const std::int64_t span = state.lastSeenMs - state.firstSeenMs;
    // An interval of 60000 ms asks for 120000 - 3000 = 117000 ms, so the same picture at 0, 58500
    // and 117000 is frozen. The interval is the latest one, so lengthening it can lift a freeze
    // until the span catches up.
    return span >= kFrozenAfterIntervals * state.intervalMs - state.intervalMs / 20;
}

// Age is measured at the latest answer, not at the present time, so the verdict holds still
// between answers. Exactly 24 hours is not yet stale.
bool IsStale(const FreshnessState& state) {
    return state.hasPicture && state.lastModifiedMs &&
           state.lastSeenMs - *state.lastModifiedMs > kStaleAfterMs;
}

Freshness Judge(const FreshnessState& state, PlaceholderFacts placeholder) {
    if (placeholder.Holds()) return Freshness::kPlaceholder;
    if (IsStale(state)) return Freshness::kStale;
    if (IsFrozen(state)) return Freshness::kFrozen;
    return Freshness::kFresh;
}

std::string FreshnessStatus(const FreshnessState& state, PlaceholderFacts placeholder,
                            std::int64_t nowMs, const LocalOffset& offset) {
    switch (Judge(state, placeholder)) {
        case Freshness::kPlaceholder:
            return placeholder.marked ? std::string(kMarkedPlaceholderStatus)
                                      : SharedPlaceholderStatus(placeholder.sharedAddresses);
        case Freshness::kStale:
            // Judge gives kStale only when lastModifiedMs holds a value, which this dereference
            // relies on.
            return StaleStatus(*state.lastModifiedMs, offset);
        case Freshness::kFrozen:
            return FrozenStatus(state.firstSeenMs, nowMs, offset);
        case Freshness::kFresh:
            break;
    }
    return {};
}

std::string FrozenStatus(std::int64_t firstSeenMs, std::int64_t nowMs, const LocalOffset& offset) {
    const LocalTime t = ToLocal(firstSeenMs, offset);
    return "Zamrzlá: stejný obrázek od " + DateUnlessToday(t, nowMs, offset) + HoursMinutes(t);
}

std::string StaleStatus(std::int64_t lastModifiedMs, const LocalOffset& offset) {
    const LocalTime t = ToLocal(lastModifiedMs, offset);
    return "Stará: obrázek z " + DayMonth(t) + std::to_string(t.year) + " " + HoursMinutes(t);
}

std::string SharedPlaceholderStatus(int addresses) {
    return "Zástupný obrázek: stejný u " + std::to_string(addresses) + " kamer";
}

std::string ChangeTimeText(std::int64_t changeMs, std::int64_t nowMs, const LocalOffset& offset) {
    const LocalTime t = ToLocal(changeMs, offset);
    return DateUnlessToday(t, nowMs, offset) + HoursMinutes(t) + ":" + TwoDigits(t.second);
}

std::size_t PictureHashHasher::operator()(const PictureHash& hash) const noexcept {
    // A SHA-256 is evenly spread already: any of its bytes make a good bucket.
    std::size_t value;
    // Copied rather than read through a cast pointer, as a byte array need not be aligned for
    // size_t.
    std::memcpy(&value, hash.data(), sizeof value);
    return value;
}

void PlaceholderIndex::SetPicture(Row row, std::string_view address, bool webAddress,
                                  const PictureHash& hash) {
    auto it = rows_.find(row);
    if (it == rows_.end()) {
        it = rows_.emplace(row, Current{hash, std::string(address), webAddress}).first;
    } else {
        Current& current = it->second;
        if (current.hash == hash && current.web == webAddress && current.address == address) return;
        // Leave finds the old count by the old hash and address, so it must run before they are
        // overwritten.
        Leave(current);
        current.hash = hash;
        current.address.assign(address);
        current.web = webAddress;
    }
    // Counts rows per address, a missing entry starting at 0. Rows 1 and 2 at address A and row 3
    // at B give {A: 2, B: 1}, so two addresses share the picture.
    if (webAddress) ++pictures_[hash][it->second.address];
}

void PlaceholderIndex::Clear(Row row) {
    const auto it = rows_.find(row);
    if (it == rows_.end()) return;
    Leave(it->second);
    rows_.erase(it);
}

// Takes one row out of the counts. The lookups go unchecked because each web row in rows_ is
// counted once in pictures_. Emptied entries are erased, since SharedAddresses reads the number of
// addresses from the map's size.
void PlaceholderIndex::Leave(const Current& current) {
    if (!current.web) return;
    const auto picture = pictures_.find(current.hash);
    const auto address = picture->second.find(current.address);
    if (--address->second == 0) picture->second.erase(address);
    if (picture->second.empty()) pictures_.erase(picture);
}

int PlaceholderIndex::SharedAddresses(Row row) const {
    const auto it = rows_.find(row);
    if (it == rows_.end() || !it->second.web) return 0;
    return static_cast<int>(pictures_.find(it->second.hash)->second.size());
}

PlaceholderFacts PlaceholderIndex::Facts(Row row) const {
    const auto it = rows_.find(row);
    if (it == rows_.end()) return {};
    return {SharedAddresses(row), IsMarked(it->second.hash)};
}

}  // namespace lomtrak
