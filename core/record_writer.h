#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "core/recovery_record.h"

namespace lomtrak {

// Carries out the work for recovery records on a thread of its own, in the order handed in, so
// that the program never waits for the disk (a write with fdatasync can take a while on a busy
// disk). One writer serves one program's records.
class RecordWriter {
public:
    // `complain` is told (on the writer's thread) of every write that failed, with the error's
    // text; a failed write leaves the record as it was before that write.
    explicit RecordWriter(std::function<void(const std::string&)> complain = {});
    // Finishes the work handed in, then stops.
    ~RecordWriter();
    RecordWriter(const RecordWriter&) = delete;
    RecordWriter& operator=(const RecordWriter&) = delete;

    // Does `work` on the record at `path` (a record written earlier by this writer under
    // another path is left as it is: remove it first).
    void Submit(const std::string& path, RecordWork work);
    // Deletes the file at `path` (a record taken over from another program).
    void Delete(const std::string& path);
    // Waits until everything handed in so far is done.
    void WaitIdle();
    // Whether a write failed since the last call.
    bool TakeFailure();

private:
    struct Job {
        std::string path;
        RecordWork work;
        bool deleteFile = false;
    };
    void Run();

    std::function<void(const std::string&)> complain_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<Job> jobs_;
    bool busy_ = false;
    bool stop_ = false;
    bool failed_ = false;
    std::thread thread_;
};

}  // namespace lomtrak
