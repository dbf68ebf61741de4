#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "core/entry_table.h"
#include "core/recovery_record.h"

namespace lomtrak {

// Keeps the recovery record of one window in step with its unsaved work (recovery_record.h).
// It follows the table as a listener: each change of the list is encoded at once into a
// pending batch (constant work per change, whatever the list's length), and TakeWork hands the
// batch out to be written. The base is taken when a batch is taken, not at the change that
// made the list unsaved, so the first keystroke after a save costs no more than the others.
//
// In text mode the text view's text is what counts instead of the list: HoldText gives the
// text whenever it changed, and each batch then writes the record anew with that text.
class RecoveryRecorder : public EntryTable::Listener {
public:
    explicit RecoveryRecorder(EntryTable& table);
    ~RecoveryRecorder() override;
    RecoveryRecorder(const RecoveryRecorder&) = delete;
    RecoveryRecorder& operator=(const RecoveryRecorder&) = delete;

    // Called once per batch when work appears. `urgent` when nothing is unsaved any more and
    // the record should go at once (after a save, a reload).
    std::function<void(bool urgent)> onWork;

    void SetTextMode(bool on);
    // The text view's unsaved text (text mode), or none.
    void HoldText(RecordedText text);
    void DropText();
    // The list was replaced (a new list): the next batch writes a new record from the start.
    void Restart();

    // Whether a record is on the disk (as far as the work handed out says).
    bool HasRecord() const { return onDisk_; }
    // The next work for the record file; `base` says what a new record's base holds besides
    // the list (its timeMs is now). The caller calls Restart when the work fails.
    RecordWork TakeWork(const RecordBase& base);

    void RowCountChanged(int oldCount, int newCount) override;
    void RowsChanged(int firstRow, int lastRow) override;
    void RowsShifted(int firstRow, int lastRow, int by) override;
    void RowsSwapped(int a, int b) override;
    void TableReset() override;
    void ChangedStateChanged(bool changed) override;

private:
    bool Wanted() const { return textMode_ ? text_.has_value() : listChanged_; }
    void Announce(bool urgent = false);

    EntryTable& table_;
    bool listChanged_;
    bool textMode_ = false;
    std::optional<RecordedText> text_;
    bool textDirty_ = false;
    bool onDisk_ = false;
    bool textRecord_ = false;
    // The record on the disk plus `pending_` describe the list: changes are appended.
    bool appending_ = false;
    bool announced_ = false;
    std::string pending_;
};

}  // namespace lomtrak
