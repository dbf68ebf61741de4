#include "cameras/PictureDecoder.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>

#include <QCoreApplication>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <algorithm>

#include "cameras/DecoderProtocol.h"
#include "core/install_layout.h"
#include "core/picture_signature.h"

namespace lomtrak::ui {

namespace {

constexpr int kReapMs = 1000;

#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer's shadow memory alone reserves terabytes of address space.
constexpr bool kLimitAddressSpace = false;
#else
constexpr bool kLimitAddressSpace = true;
#endif

QString DecoderProgram() {
    const std::string dir = QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString();
    return QFile::decodeName(HelperProgramFile(dir, "lomtrak_decoder").c_str());
}

DecodedPicture Refused(DecodedPicture::Problem problem, QByteArray format = {}) {
    DecodedPicture picture;
    picture.problem = problem;
    picture.format = std::move(format);
    return picture;
}

// Told from the event loop, as a decode's end would be, so that the caller can connect first.
void FinishLater(PictureDecoding* decoding, const DecodedPicture& picture) {
    QMetaObject::invokeMethod(
        decoding, [decoding, picture] { emit decoding->finished(picture); }, Qt::QueuedConnection);
}

void Finish(PictureDecoding* decoding, const DecodedPicture& picture) {
    emit decoding->finished(picture);
}

}  // namespace

struct PictureDecoders::Worker {
    quint64 id = 0;
    QProcess* process = nullptr;
    PictureDecoding* current = nullptr;  // the decode it runs, if any
    QByteArray inbox;

    // Kills the process and reaps it: after a SIGKILL that takes no time worth waiting for. The
    // object goes later, since this may run inside one of its own signals.
    ~Worker() {
        if (process == nullptr) return;
        process->disconnect();
        if (process->state() != QProcess::NotRunning) {
            process->kill();
            process->waitForFinished(kReapMs);
        }
        process->deleteLater();
    }
};

PictureDecoders::PictureDecoders(const DecodeLimits& limits, QObject* parent)
    : QObject(parent), limits_(limits), program_(DecoderProgram()) {}

PictureDecoders::~PictureDecoders() {
    closing_ = true;
    // Every process is told to die first, then each is reaped.
    for (const auto& worker : workers_) {
        if (worker->process->state() != QProcess::NotRunning) worker->process->kill();
    }
    workers_.clear();
    waiting_.clear();
}

PictureDecoding* PictureDecoders::decode(QByteArray data, QObject* parent) {
    if (data.size() > limits_.maxBytes) {
        auto* decoding = new PictureDecoding(parent);
        DecodedPicture picture = Refused(DecodedPicture::Problem::TooLarge);
        picture.bytes = data.size();
        FinishLater(decoding, picture);
        return decoding;
    }
    const PictureSignature signature =
        SignatureOf(std::string_view(data.constData(), std::min<qsizetype>(data.size(), 1024)));
    if (!signature.cameraPicture) {
        auto* decoding = new PictureDecoding(parent);
        DecodedPicture picture = Refused(DecodedPicture::Problem::NotPicture,
                                         QByteArray::fromStdString(signature.format));
        picture.bytes = data.size();
        FinishLater(decoding, picture);
        return decoding;
    }
    return enqueue(decoder::RequestFrame(decoder::Request::Data, data), parent);
}

PictureDecoding* PictureDecoders::decodeFile(const QString& path, QObject* parent) {
    return enqueue(decoder::RequestFrame(decoder::Request::File, QFile::encodeName(path)), parent);
}

PictureDecoding* PictureDecoders::enqueue(QByteArray frame, QObject* parent) {
    auto* decoding = new PictureDecoding(parent);
    connect(decoding, &QObject::destroyed, this, [this, decoding] { forget(decoding); });
    waiting_.push_back(Waiting{decoding, std::move(frame)});
    dispatch();
    return decoding;
}

void PictureDecoders::dispatch() {
    while (!closing_ && !waiting_.empty()) {
        Worker* worker = nullptr;
        for (const auto& each : workers_) {
            if (each->current == nullptr) {
                worker = each.get();
                break;
            }
        }
        if (worker == nullptr) {
            if (int(workers_.size()) >= std::max(1, limits_.workers)) return;
            worker = startWorker();
        }
        Waiting next = std::move(waiting_.front());
        waiting_.pop_front();
        worker->current = next.decoding;
        worker->process->write(next.request);
    }
}

PictureDecoders::Worker* PictureDecoders::startWorker() {
    auto worker = std::make_unique<Worker>();
    worker->id = nextWorkerId_++;
    worker->process = new QProcess;
    QProcess* process = worker->process;
    process->setProgram(program_);
    process->setArguments(decoder::Arguments(limits_));
    process->setStandardErrorFile(QProcess::nullDevice());
    const rlim_t addressSpace = rlim_t(limits_.addressSpaceMb) * 1024 * 1024;
    process->setChildProcessModifier([addressSpace] {
        // Only system calls here: this runs in the child between fork and exec.
        const struct rlimit limit { addressSpace, addressSpace };
        if (kLimitAddressSpace) ::setrlimit(RLIMIT_AS, &limit);
        // A decoder outlives no program that crashed or was killed.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    });
    const quint64 id = worker->id;
    connect(process, &QProcess::readyReadStandardOutput, this, [this, id] { readAnswer(id); });
    // Told from the event loop: a process that cannot start may say so inside start().
    connect(
        process, &QProcess::finished, this, [this, id] { workerEnded(id); }, Qt::QueuedConnection);
    connect(
        process, &QProcess::errorOccurred, this,
        [this, id](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart) {
                qWarning("Cannot start %s", qPrintable(program_));
                workerEnded(id);
            }
        },
        Qt::QueuedConnection);
    process->start(QIODevice::ReadWrite);
    workers_.push_back(std::move(worker));
    return workers_.back().get();
}

PictureDecoders::Worker* PictureDecoders::workerById(quint64 id) const {
    for (const auto& worker : workers_) {
        if (worker->id == id) return worker.get();
    }
    return nullptr;
}

std::unique_ptr<PictureDecoders::Worker> PictureDecoders::takeWorker(Worker* worker) {
    const auto it = std::find_if(workers_.begin(), workers_.end(),
                                 [worker](const auto& each) { return each.get() == worker; });
    std::unique_ptr<Worker> taken = std::move(*it);
    workers_.erase(it);
    return taken;
}

void PictureDecoders::readAnswer(quint64 workerId) {
    Worker* worker = workerById(workerId);
    if (worker == nullptr) return;
    worker->inbox += worker->process->readAllStandardOutput();
    if (worker->inbox.size() < decoder::kFrameHeader) return;
    const quint32 length = decoder::FrameLength(worker->inbox.constData());
    std::optional<DecodedPicture> picture;
    if (length <= decoder::kMaxAnswer) {
        if (worker->inbox.size() < decoder::kFrameHeader + qint64(length)) return;
        if (worker->inbox.size() == decoder::kFrameHeader + qint64(length)) {
            picture = decoder::ParseAnswer(worker->inbox.sliced(decoder::kFrameHeader));
        }
    }
    PictureDecoding* decoding = std::exchange(worker->current, nullptr);
    worker->inbox.clear();
    // An answer nobody asked for or that cannot be read: the process is not to be trusted.
    if (!picture || decoding == nullptr) takeWorker(worker);
    dispatch();
    if (decoding != nullptr) {
        Finish(decoding, picture.value_or(Refused(DecodedPicture::Problem::Unreadable)));
    }
}

// The process died (a picture that crashed its decoder or exhausted its address space) or never
// started: its decode, if any, could not read the picture.
void PictureDecoders::workerEnded(quint64 workerId) {
    Worker* worker = workerById(workerId);
    if (worker == nullptr) return;
    PictureDecoding* decoding = std::exchange(worker->current, nullptr);
    takeWorker(worker);
    dispatch();
    if (decoding != nullptr) Finish(decoding, Refused(DecodedPicture::Problem::Unreadable));
}

void PictureDecoders::forget(PictureDecoding* decoding) {
    if (closing_) return;
    const auto waiting =
        std::find_if(waiting_.begin(), waiting_.end(),
                     [decoding](const Waiting& w) { return w.decoding == decoding; });
    if (waiting != waiting_.end()) {
        waiting_.erase(waiting);
        return;
    }
    for (const auto& worker : workers_) {
        if (worker->current == decoding) {
            worker->current = nullptr;
            takeWorker(worker.get());  // killed
            dispatch();
            return;
        }
    }
}

}  // namespace lomtrak::ui
