/*
 * Narrows a set of file names down to the recovery records to offer for one list file. The name is
 * tested first, then whether its owner is gone, and only then is the content read. Names and
 * records that cannot be used leave a note; those of this program or of running ones are passed
 * over silently.
 */
#include "core/recovery_offer.h"

#include <algorithm>
#include <utility>

namespace lomtrak {

namespace {
bool EndsWith(std::string_view text, std::string_view end) {
    // The size test comes first because the subtraction would wrap for a shorter text.
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}
}  // namespace

RecordsToOffer ChooseRecordsToOffer(
    const std::vector<std::string>& names, std::string_view absolutePath, std::string_view ownOwner,
    const std::function<bool(const std::string& owner)>& ownerGone,
    const std::function<std::optional<std::string>(const std::string& name)>& read) {
    RecordsToOffer result;
    const std::string stem = RecordStem(absolutePath);
    for (const std::string& name : names) {
        const std::optional<RecordName> parsed = ParseRecordFileName(name);
        if (!parsed) {
            // Lock files are expected among the names and get no note.
            if (!EndsWith(name, ".lock"))
                result.notes.push_back({name, "not a recovery record, ignored"});
            continue;
        }
        if (parsed->stem != stem || parsed->owner == ownOwner) continue;
        if (!ownerGone(parsed->owner)) continue;  // its program is still running
        std::optional<std::string> bytes = read(name);
        if (!bytes) {
            result.notes.push_back({name, "cannot be read, ignored"});
            continue;
        }
        RecordReading reading = ReadRecord(std::move(*bytes));
        if (reading.status == RecordReading::Status::kForeign) {
            result.notes.push_back({name, reading.problem + ", ignored"});
            continue;
        }
        // A torn record is not dropped: it gets its note and goes on to the path test.
        if (reading.status == RecordReading::Status::kTornTail) {
            result.notes.push_back({name, reading.problem + "; the changes before it are offered"});
        }
        if (reading.work.filePath != absolutePath) continue;  // another file, the same hash
        result.offers.push_back({name, std::move(reading.work)});
    }
    // The latest change comes first, 2000 before 1000; records with equal times keep the order of
    // names.
    std::stable_sort(result.offers.begin(), result.offers.end(),
                     [](const RecordToOffer& a, const RecordToOffer& b) {
                         return a.work.lastChangeMs > b.work.lastChangeMs;
                     });
    return result;
}

}  // namespace lomtrak
