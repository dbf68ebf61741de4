/*
 * Moves camera history work from the callers to one writer thread that owns the store. Records
 * gather in pending_ and everything else becomes a task in tasks_, both under mutex_; a round of
 * run() takes both, writes the records in one transaction and then runs the tasks in order.
 * Results and problems come back as queued calls on notifier_, so they arrive on the thread that
 * built the log, through its event loop. Placeholder marks are also held in memory under
 * marksMutex_, so a lookup does not wait for the database.
 */
#include "cameras/CameraHistoryLog.h"

#include <QDateTime>
#include <QPointer>
#include <atomic>
#include <chrono>

#include "cameras/CameraHistoryStore.h"

namespace lomtrak::ui {

namespace {

constexpr qint64 kRetentionEveryMs = 3600 * 1000;

}  // namespace

// Asking spends the one chance, so a caller that gets true has to tell the message.
bool TellUnwritableOnce() {
    static std::atomic<bool> told{false};
    return !told.exchange(true);
}

CameraHistoryLog::CameraHistoryLog(CameraHistoryOptions options, Hooks hooks)
    : options_(std::move(options)), hooks_(std::move(hooks)), notifier_(new QObject) {
    std::promise<void> opened;
    std::future<void> ready = opened.get_future();
    thread_ = std::thread([this, &opened] { run(&opened); });
    // Once this returns, keeps_ is final and can be read without a lock.
    ready.wait();
}

CameraHistoryLog::~CameraHistoryLog() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_one();
    thread_.join();
    // Goes last: the thread posts to it until the join. Results still queued on it are dropped
    // with it.
    delete notifier_;
}

qint64 CameraHistoryLog::now() const {
    return options_.clock ? options_.clock() : QDateTime::currentMSecsSinceEpoch();
}

void CameraHistoryLog::tell(const QString& message) {
    if (message.isEmpty() || !options_.problem) return;
    QMetaObject::invokeMethod(
        notifier_, [problem = options_.problem, message] { problem(message); },
        Qt::QueuedConnection);
}

void CameraHistoryLog::post(Task task) {
    {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
    }
    wake_.notify_one();
}

void CameraHistoryLog::record(const CameraHistoryRecord& record) {
    // Without a database nothing would empty pending_.
    if (!keeps_) return;
    bool first = false;
    {
        std::lock_guard lock(mutex_);
        first = pending_.empty();
        pending_.push_back(record);
    }
    // Later records need no wake-up: a thread gathering a batch waits only for a task, the end or
    // its deadline.
    if (first) wake_.notify_one();
}

void CameraHistoryLog::read(const QStringList& addresses, QObject* context, RowsDone done) {
    // Turns null when the context is destroyed, so rows that come too late are dropped.
    QPointer<QObject> target(context);
    post([this, addresses, target, done = std::move(done)](CameraHistoryStore& store) {
        QList<CameraHistoryRow> rows = store.read(addresses, now());
        QMetaObject::invokeMethod(
            notifier_,
            [target, done, rows = std::move(rows)] {
                if (target) done(rows);
            },
            Qt::QueuedConnection);
    });
}

void CameraHistoryLog::markPlaceholder(const QByteArray& pictureHash) {
    if (pictureHash.isEmpty()) return;
    {
        // Memory changes ahead of the queued write, so isPlaceholder() agrees at once.
        std::lock_guard lock(marksMutex_);
        marks_.insert(pictureHash);
    }
    post([this, pictureHash](CameraHistoryStore& store) {
        store.setPlaceholder(pictureHash, true, now());
    });
}

void CameraHistoryLog::unmarkPlaceholder(const QByteArray& pictureHash) {
    {
        std::lock_guard lock(marksMutex_);
        marks_.remove(pictureHash);
    }
    post([pictureHash](CameraHistoryStore& store) { store.setPlaceholder(pictureHash, false, 0); });
}

bool CameraHistoryLog::isPlaceholder(const QByteArray& pictureHash) const {
    std::lock_guard lock(marksMutex_);
    return marks_.contains(pictureHash);
}

void CameraHistoryLog::clear() {
    post([](CameraHistoryStore& store) { store.clear(); });
}

void CameraHistoryLog::sync() {
    // The task may hold a reference to this local because the call waits for it. Calling this on
    // the writer's thread, from a hook for example, would wait forever.
    std::promise<void> done;
    std::future<void> finished = done.get_future();
    post([&done](CameraHistoryStore&) { done.set_value(); });
    finished.wait();
}

void CameraHistoryLog::importHours(const QString& address, std::vector<HourSummary> hours) {
    post([address, hours = std::move(hours)](CameraHistoryStore& store) {
        store.importHours(address, hours);
    });
}

void CameraHistoryLog::writePending(CameraHistoryStore& store,
                                    std::vector<CameraHistoryRecord>& records) {
    if (records.empty()) return;
    const int count = static_cast<int>(records.size());
    if (store.write(records, hooks_.began)) {
        if (hooks_.committed) hooks_.committed(count);
    } else if (TellUnwritableOnce()) {
        tell(UnwritableHistoryMessage(options_.folder));
    }
    // A failed batch is dropped as well, not tried again.
    records.clear();
}

void CameraHistoryLog::run(std::promise<void>* opened) {
    CameraHistoryStore store;
    QString message;
    keeps_ = store.open(options_.folder, now(), &message);
    if (keeps_) {
        std::lock_guard lock(marksMutex_);
        marks_ = store.placeholders();
    }
    // The order of the tests matters: a message about a damaged or newer file must not spend the
    // one chance.
    if (!message.isEmpty() && (!store.unwritable() || TellUnwritableOnce())) tell(message);
    opened->set_value();
    if (!keeps_) {
        // Without a database the queue still answers: reads give empty rows.
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stop_ || !tasks_.empty(); });
            std::deque<Task> tasks;
            tasks.swap(tasks_);
            const bool stopping = stop_;
            lock.unlock();
            for (Task& task : tasks) task(store);
            lock.lock();
            if (stopping) return;
        }
    }
    // Runs after the constructor was released, so opening does not wait for a check of the whole
    // file.
    if (!store.verify(now(), &message)) {
        tell(message);
        std::lock_guard lock(marksMutex_);
        marks_ = store.placeholders();
    }
    store.retain(now());
    qint64 lastRetention = now();

    using Clock = std::chrono::steady_clock;
    const auto batch = std::chrono::milliseconds(std::max(0, options_.batchMs));
    // Set one batch back, so the first record is written without waiting.
    Clock::time_point lastWrite = Clock::now() - batch;
    std::vector<CameraHistoryRecord> records;
    std::unique_lock lock(mutex_);
    for (;;) {
        if (pending_.empty() || !tasks_.empty() || stop_) {
            wake_.wait(lock, [this] { return stop_ || !tasks_.empty() || !pending_.empty(); });
        }
        if (!stop_ && tasks_.empty() && !pending_.empty()) {
            // Gather for the rest of the batch's time; a read or the end writes at once.
            wake_.wait_until(lock, lastWrite + batch, [this] { return stop_ || !tasks_.empty(); });
        }
        // Records and tasks are taken under one lock and the records are written first, so a read
        // sees what was recorded before it.
        records.swap(pending_);
        std::deque<Task> tasks;
        tasks.swap(tasks_);
        const bool stopping = stop_;
        lock.unlock();

        if (!records.empty()) {
            writePending(store, records);
            lastWrite = Clock::now();
        }
        for (Task& task : tasks) task(store);
        if (const qint64 moment = now(); moment - lastRetention >= kRetentionEveryMs) {
            store.retain(moment);
            lastRetention = moment;
        }

        lock.lock();
        // Whatever was queued during the last round gets another one; with stop_ set the waits
        // return at once.
        if (stopping && pending_.empty() && tasks_.empty()) return;
    }
}

}  // namespace lomtrak::ui
