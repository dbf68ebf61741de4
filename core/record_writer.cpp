/*
 * Works through a queue of record jobs on one thread. Submit and Delete append under mutex_ and
 * wake Run, which takes jobs from the front and does the disk work with the mutex released, so
 * callers can go on queueing meanwhile. After construction, jobs_, busy_, stop_ and failed_ are
 * touched only under mutex_.
 */
#include "core/record_writer.h"

#include <unistd.h>

#include <exception>
#include <memory>
#include <utility>

namespace lomtrak {

// thread_ is declared last, so the mutex, the queue and the flags exist before Run uses them.
RecordWriter::RecordWriter(std::function<void(const std::string&)> complain)
    : complain_(std::move(complain)), thread_([this] { Run(); }) {}

RecordWriter::~RecordWriter() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void RecordWriter::Submit(const std::string& path, RecordWork work) {
    if (work.kind == RecordWork::Kind::kNone) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        jobs_.push_back(Job{path, std::move(work), false});
    }
    wake_.notify_all();
}

void RecordWriter::Delete(const std::string& path) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        jobs_.push_back(Job{path, {}, true});
    }
    wake_.notify_all();
}

void RecordWriter::WaitIdle() {
    std::unique_lock<std::mutex> lock(mutex_);
    // A job in progress has already left jobs_, so busy_ is needed too.
    idle_.wait(lock, [this] { return jobs_.empty() && !busy_; });
}

bool RecordWriter::TakeFailure() {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::exchange(failed_, false);
}

void RecordWriter::Run() {
    std::unique_ptr<RecordFile> file;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
        if (jobs_.empty()) return;  // stopping, and everything is done
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        busy_ = true;
        lock.unlock();

        bool ok = true;
        std::string problem;
        if (job.deleteFile) {
            ::unlink(job.path.c_str());
        } else {
            if (!file || file->path() != job.path) file = std::make_unique<RecordFile>(job.path);
            try {
                file->Do(job.work);
            } catch (const std::exception& e) {
                ok = false;
                problem = e.what();
            }
        }
        // Called unlocked but with busy_ still set: WaitIdle returns only after the callback, and
        // a callback that called WaitIdle would wait forever.
        if (!ok && complain_) complain_(problem);

        lock.lock();
        busy_ = false;
        if (!ok) failed_ = true;
        if (jobs_.empty()) idle_.notify_all();
    }
}

}  // namespace lomtrak
