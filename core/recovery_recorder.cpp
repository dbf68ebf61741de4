/*
 * Turns a table's notifications into record frames and decides what the record file needs next.
 * While appending_ is set, each change is added to pending_ as a frame that continues the record
 * handed out before; otherwise the changes are only announced, and the next list record is written
 * whole. TakeWork counts its work as done when handing it out, so nothing here notices a failed
 * write.
 */
#include "core/recovery_recorder.h"

#include <utility>

namespace lomtrak {

RecoveryRecorder::RecoveryRecorder(EntryTable& table)
    : table_(table), listChanged_(table.IsChanged()) {
    table_.AddListener(this);
    if (listChanged_) Announce();
}

RecoveryRecorder::~RecoveryRecorder() { table_.RemoveListener(this); }

// Calls onWork at most once between two TakeWork calls, unless the work is urgent.
void RecoveryRecorder::Announce(bool urgent) {
    if (announced_ && !urgent) return;
    announced_ = true;
    if (onWork) onWork(urgent);
}

void RecoveryRecorder::SetTextMode(bool on) {
    if (on == textMode_) return;
    textMode_ = on;
    if (!on) text_.reset();
    // Frames collected so far continue a record of the mode being left, so they are dropped.
    appending_ = false;
    pending_.clear();
    Announce();
}

void RecoveryRecorder::HoldText(RecordedText text) {
    text_ = std::move(text);
    textDirty_ = true;
    Announce();
}

void RecoveryRecorder::DropText() {
    if (!text_) return;
    text_.reset();
    Announce(textMode_);
}

void RecoveryRecorder::Restart() {
    appending_ = false;
    pending_.clear();
    Announce();
}

RecordWork RecoveryRecorder::TakeWork(const RecordBase& base) {
    // Cleared first, so that the next change announces itself again.
    announced_ = false;
    RecordWork work;
    if (!Wanted()) {
        pending_.clear();
        appending_ = false;
        if (onDisk_) work.kind = RecordWork::Kind::kRemove;
        onDisk_ = false;
        return work;
    }
    if (textMode_) {
        // The record already holds this very text: nothing to do.
        if (onDisk_ && textRecord_ && !textDirty_) return work;
        work.kind = RecordWork::Kind::kReplace;
        work.bytes = RecordHeader();
        AppendBaseFrame(work.bytes, base, nullptr);
        AppendTextFrame(work.bytes, *text_);
        textRecord_ = true;
        textDirty_ = false;
    } else if (!onDisk_ || textRecord_ || !appending_) {
        work.kind = RecordWork::Kind::kReplace;
        work.bytes = RecordHeader();
        AppendBaseFrame(work.bytes, base, &table_);
        textRecord_ = false;
        appending_ = true;
    } else if (!pending_.empty()) {
        // The time goes last: it is whole only when every change before it is.
        work.kind = RecordWork::Kind::kAppend;
        work.bytes = std::move(pending_);
        AppendTimeFrame(work.bytes, base.timeMs);
    }
    pending_.clear();
    onDisk_ = true;
    return work;
}

void RecoveryRecorder::RowCountChanged(int /*oldCount*/, int newCount) {
    // The frame is added before announcing, since onWork may take the work at once.
    if (appending_) AppendRowCountFrame(pending_, newCount);
    Announce();
}

void RecoveryRecorder::RowsChanged(int firstRow, int lastRow) {
    if (appending_) AppendRowsFrame(pending_, table_, firstRow, lastRow);
    Announce();
}

void RecoveryRecorder::RowsShifted(int firstRow, int lastRow, int by) {
    if (appending_) AppendShiftFrame(pending_, firstRow, lastRow, by);
    Announce();
}

void RecoveryRecorder::RowsSwapped(int a, int b) {
    if (appending_) AppendSwapFrame(pending_, a, b);
    Announce();
}

void RecoveryRecorder::TableReset() {
    // Everything may differ now: a record still wanted starts again from the list as it is.
    appending_ = false;
    pending_.clear();
    Announce();
}

void RecoveryRecorder::ChangedStateChanged(bool changed) {
    listChanged_ = changed;
    if (!changed) {
        appending_ = false;
        pending_.clear();
    }
    // A list with nothing unsaved makes its record stale, so outside text mode this is urgent.
    Announce(!changed && !textMode_);
}

}  // namespace lomtrak
