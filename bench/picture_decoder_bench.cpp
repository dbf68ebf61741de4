// CPU per camera picture decoded through the camera module's decoder processes (the program's
// side and the decoders' together: request, decode, fingerprint, hash, thumbnail, answer)
// against one in-process QImageReader decode of the same 1280 x 720 JPEG at full size. A plain
// program printing its figures and its verdict line.
#include <sys/resource.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QImageReader>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "cameras/PictureDecoder.h"
#include "tests/ui/GeneratedPictures.h"

using lomtrak::ui::DecodedPicture;
using lomtrak::ui::DecodeLimits;
using lomtrak::ui::PictureDecoders;
using lomtrak::ui::PictureDecoding;

namespace {

constexpr int kFrames = 8;
constexpr int kDecodes = 400;
// As many as a check keeps running: pictures arrive from several cameras at once.
constexpr int kAtOnce = 4;

double Seconds(const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; }

double CpuSeconds(int who) {
    rusage usage{};
    getrusage(who, &usage);
    return Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
}

double InProcess(const std::vector<QByteArray>& frames) {
    const double start = CpuSeconds(RUSAGE_SELF);
    for (int i = 0; i < kDecodes; ++i) {
        QByteArray data = frames[i % frames.size()];
        QBuffer device(&data);
        device.open(QIODevice::ReadOnly);
        QImageReader reader(&device);
        if (reader.read().isNull()) std::fprintf(stderr, "in-process decode failed\n");
    }
    return (CpuSeconds(RUSAGE_SELF) - start) / kDecodes;
}

// The decoders are destroyed at the end, so that their processes are reaped and their CPU
// counts among the children's.
double ThroughDecoders(const std::vector<QByteArray>& frames, int* failures) {
    const double self = CpuSeconds(RUSAGE_SELF);
    const double children = CpuSeconds(RUSAGE_CHILDREN);
    {
        PictureDecoders decoders{DecodeLimits{}};
        int started = 0;
        int done = 0;
        std::function<void()> next = [&] {
            PictureDecoding* decoding = decoders.decode(frames[started % frames.size()], nullptr);
            ++started;
            QObject::connect(decoding, &PictureDecoding::finished, decoding,
                             [&, decoding](const DecodedPicture& picture) {
                                 if (picture.problem != DecodedPicture::Problem::None ||
                                     picture.fingerprint.isEmpty()) {
                                     ++*failures;
                                 }
                                 decoding->deleteLater();
                                 if (++done == kDecodes) QCoreApplication::quit();
                                 if (started < kDecodes) next();
                             });
        };
        for (int i = 0; i < kAtOnce; ++i) next();
        QCoreApplication::exec();
    }
    const double program = CpuSeconds(RUSAGE_SELF) - self;
    const double decoders = CpuSeconds(RUSAGE_CHILDREN) - children;
    std::printf("the program's side %.3f ms, the decoders' %.3f ms per picture\n",
                program / kDecodes * 1e3, decoders / kDecodes * 1e3);
    return (program + decoders) / kDecodes;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::vector<QByteArray> frames;
    qint64 bytes = 0;
    for (int i = 0; i < kFrames; ++i) {
        using lomtrak::ui::test::SceneFrame;
        frames.push_back(lomtrak::ui::test::Encoded(
            lomtrak::ui::test::Scene({1280, 720}, SceneFrame{i * 5, unsigned(i + 1), 3600 + i}),
            "JPEG", 85));
        bytes += frames.back().size();
    }
    std::printf("%d frames of 1280 x 720, %lld bytes each on average; %d decodes, %d at once\n",
                kFrames, bytes / kFrames, kDecodes, kAtOnce);
    InProcess(frames);  // warms the reader's plug-in and the caches
    const double reference = InProcess(frames);
    int failures = 0;
    const double measured = ThroughDecoders(frames, &failures);
    if (failures > 0) {
        std::printf("%d decodes failed\n", failures);
        return 1;
    }
    const double ratio = measured / reference;
    std::printf(
        "CPU per picture through the decoder processes: %.3f ms against %.3f ms for one "
        "in-process decode at full size, ratio %.2f (target <= 1.5): %s\n",
        measured * 1e3, reference * 1e3, ratio, ratio <= 1.5 ? "met" : "MISSED");
    return 0;
}
