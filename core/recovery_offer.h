#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/recovery_record.h"

namespace lomtrak {

// Which recovery records are offered when a file is opened, and in what order. The folder, the
// owners' locks and the files' bytes are the caller's; this decides.

struct RecordToOffer {
    std::string name;  // the record's file name in the folder
    RecordedWork work;
};

// A file of the folder passed over, or offered only in part, and why (for the error stream).
struct RecordNote {
    std::string name;
    std::string problem;
};

struct RecordsToOffer {
    std::vector<RecordToOffer> offers;  // the latest change first
    std::vector<RecordNote> notes;
};

// The records among `names` (the files of the record folder, in the folder's order) that hold
// work on the file `absolutePath` left by a program that is gone:
// - a file that is no record's is passed over with a note, a lock file without one;
// - a record of another file, or of this program (`ownOwner`), is passed over without a word;
// - `ownerGone` is asked about the owner of each record of this file left, and only when it says
//   the owner is gone (the caller may keep the owner's lock from then on) is the record read;
// - `read` gives a record's bytes, nothing when they cannot be read: passed over with a note;
// - a file of another format is passed over with a note, a record torn at its end is offered
//   with one, and a record of another file whose name has the same hash is passed over.
// Records with the same time of their last change keep the folder's order.
RecordsToOffer ChooseRecordsToOffer(
    const std::vector<std::string>& names, std::string_view absolutePath, std::string_view ownOwner,
    const std::function<bool(const std::string& owner)>& ownerGone,
    const std::function<std::optional<std::string>(const std::string& name)>& read);

}  // namespace lomtrak
