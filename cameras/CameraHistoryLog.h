#pragma once

#include <QByteArray>
#include <QObject>
#include <QSet>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "ui/modules/CameraHistory.h"

namespace lomtrak::ui {

class CameraHistoryStore;

// The camera history on a thread of its own: record() and the other calls only queue, and the
// thread writes what was recorded in one transaction at most every `batchMs` (so a kill loses
// at most that much), reads after every record queued before, and rolls the history up when
// an hour of the clock has passed. The database is opened before the constructor returns.
class CameraHistoryLog final : public CameraHistory {
public:
    // Seams of the tests: run on the writer's thread once a batch's transaction is open, and
    // once it is committed.
    struct Hooks {
        std::function<void(int records)> began;
        std::function<void(int records)> committed;
    };

    explicit CameraHistoryLog(CameraHistoryOptions options, Hooks hooks = {});
    ~CameraHistoryLog() override;

    bool keeps() const override { return keeps_; }
    void record(const CameraHistoryRecord& record) override;
    void read(const QStringList& addresses, QObject* context, RowsDone done) override;
    void markPlaceholder(const QByteArray& pictureHash) override;
    void unmarkPlaceholder(const QByteArray& pictureHash) override;
    bool isPlaceholder(const QByteArray& pictureHash) const override;
    void clear() override;

    // Returns once everything queued before is in the database (tests, the benchmark).
    void sync();
    // Hours of `address` as the roll-up would have left them (the benchmark's older days).
    void importHours(const QString& address, std::vector<HourSummary> hours);

private:
    using Task = std::function<void(CameraHistoryStore& store)>;

    qint64 now() const;
    void post(Task task);
    void tell(const QString& message);
    void run(std::promise<void>* opened);
    void writePending(CameraHistoryStore& store, std::vector<CameraHistoryRecord>& records);

    CameraHistoryOptions options_;
    Hooks hooks_;
    bool keeps_ = false;
    QObject* notifier_;  // on the opening thread: problems and read results go through it

    mutable std::mutex marksMutex_;
    QSet<QByteArray> marks_;

    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<CameraHistoryRecord> pending_;
    std::deque<Task> tasks_;
    bool stop_ = false;
    std::thread thread_;
};

// Whether the message that the history cannot be written was told in this run: it is told
// once a run, however often the history is opened.
bool TellUnwritableOnce();

}  // namespace lomtrak::ui
