// The camera module's picture decoding in its decoder processes: the fingerprint's verdicts on
// generated camera pictures, the formats refused, pictures built to exhaust memory or time, local
// paths that are no regular file, and decodes ended at any moment.
#include <signal.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "GeneratedPictures.h"
#include "cameras/PictureDecoder.h"
#include "core/picture_fingerprint.h"

using lomtrak::ui::DecodedPicture;
using lomtrak::ui::DecodeLimits;
using lomtrak::ui::PictureDecoders;
using lomtrak::ui::PictureDecoding;
using lomtrak::ui::test::Encoded;
using lomtrak::ui::test::ProgressiveJpeg;
using lomtrak::ui::test::Scene;
using lomtrak::ui::test::SceneFrame;
using Problem = DecodedPicture::Problem;

// Data-table columns hold their values as meta-types, and QFETCH takes them back by the same type,
// so both types are declared before any table uses them.
Q_DECLARE_METATYPE(Problem)
Q_DECLARE_METATYPE(SceneFrame)

namespace {

// The decoder processes this test started that still run (not reaped zombies).
QList<int> LiveDecoders() {
    // Rescans /proc on each call, so the list is a snapshot. A process may exit between the
    // listing and the opening of its stat file; the failed open then merely skips it.
    QList<int> pids;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString& entry : entries) {
        bool number = false;
        const int pid = entry.toInt(&number);
        if (!number) continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly)) continue;
        // The line reads like "412 (lomtrak_decoder) S 400 ...". The name in parentheses may
        // itself hold spaces or parentheses, so the last ')' ends it. Skipping two characters from
        // there leaves the state as fields[0], here "S", and the parent's pid as fields[1], here
        // "400".
        const QByteArray line = stat.readAll();
        const qsizetype close = line.lastIndexOf(')');
        const QByteArray name = line.mid(line.indexOf('(') + 1, close - line.indexOf('(') - 1);
        const QList<QByteArray> fields = line.mid(close + 2).split(' ');
        // The kernel keeps 15 characters of a process name, and this one has exactly 15; a longer
        // name would be cut there and never match. The parent check leaves out decoders of other
        // programs and of tests running in parallel.
        if (name == "lomtrak_decoder" && fields.size() > 1 && fields[0] != "Z" &&
            fields[1].toInt() == getpid()) {
            pids << pid;
        }
    }
    return pids;
}

// A line of /proc/self/status, in kB.
qint64 StatusKb(const char* key) {
    // `key` must include the colon, as in "VmRSS:", because what follows it is parsed as the
    // number: "VmRSS:   5120 kB" gives 5120. An unreadable file or a missing key gives -1.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(qstrlen(key)).trimmed().split(' ')[0].toLongLong();
    }
    return -1;
}

// Looks for the name anywhere in this process's memory map, so a part of the library's path is
// enough. It also returns false when the map can't be opened.
bool Mapped(const QByteArray& library) {
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(library);
}

// Waits for `decoding` to finish and hands back what it said.
DecodedPicture Await(PictureDecoding* decoding, int ms = 10'000) {
    // The spy sees only signals sent after it is attached, so this must be called before control
    // returns to the event loop. A decode that had already finished would be waited for until the
    // timeout.
    QSignalSpy finished(decoding, &PictureDecoding::finished);
    if (!finished.wait(ms)) {
        // No test here expects FileUnreadable, so a timeout fails the caller's comparison of
        // `problem`, and the format "no answer" tells it apart from a real verdict.
        DecodedPicture none;
        none.problem = Problem::FileUnreadable;
        none.format = "no answer";
        return none;
    }
    return finished.first().first().value<DecodedPicture>();
}

}  // namespace

// QTest calls init() and cleanup() around every test function and every data row, so each row has
// its own PictureDecoders. Most tests go through decode() or decodeFile(), which wait in Await()
// for the finished signal. Those that need other limits, or that end the decoders midway, build
// their own PictureDecoders. LiveDecoders() counts all decoder children of this process whichever
// object started them, so the exact counts in those tests hold only while `decoders_` has started
// none.
class PictureDecoderTest : public QObject {
    Q_OBJECT

private:
    // Replaced for each test and data row, so no decoder process carries over from one to the
    // next.
    std::unique_ptr<PictureDecoders> decoders_;
    // Shared by all tests and removed with the test object. Files made in it need names that no
    // other test uses.
    QTemporaryDir dir_;

    // Blocks in a nested event loop until the answer comes. The result is copied out before the
    // decoding is deleted; with `this` as its parent alone, it would live until the whole test
    // object ends.
    DecodedPicture decode(const QByteArray& data) {
        PictureDecoding* decoding = decoders_->decode(data, this);
        const DecodedPicture picture = Await(decoding);
        delete decoding;
        return picture;
    }

    // Like decode(), but hands over a path instead of bytes. Null means the fixture's `decoders_`.
    DecodedPicture decodeFile(const QString& path, PictureDecoders* decoders = nullptr) {
        PictureDecoding* decoding = (decoders ? decoders : decoders_.get())->decodeFile(path, this);
        const DecodedPicture picture = Await(decoding);
        delete decoding;
        return picture;
    }

private slots:
    void initTestCase() {
        // QSignalSpy stores signal arguments as QVariants, so the type must be known before the
        // first spy is attached; Await() reads the answer back out of one.
        qRegisterMetaType<DecodedPicture>();
        QVERIFY(dir_.isValid());
    }

    // Each test starts without decoder processes.
    void init() { decoders_ = std::make_unique<PictureDecoders>(DecodeLimits{}); }
    void cleanup() {
        // The check follows the reset without any waiting, so the destructor may not return while
        // a decoder still runs. Killed processes that are not yet reaped don't count, since
        // LiveDecoders() skips zombies.
        decoders_.reset();
        QVERIFY(LiveDecoders().isEmpty());
    }

    // Two frames of a camera, each JPEG-encoded as the camera would send it.
    void samePicture_data() {
        QTest::addColumn<QSize>("firstSize");
        QTest::addColumn<SceneFrame>("first");
        QTest::addColumn<QSize>("secondSize");
        QTest::addColumn<SceneFrame>("second");
        QTest::addColumn<int>("quality");
        QTest::addColumn<bool>("same");
        // In the rows below, a change of SceneFrame's third member alone leaves the pictures the
        // same. A change of the first or second makes them different, whether or not the third
        // changes too.
        const QSize vga(640, 480);
        const QSize hd(1280, 720);
        QTest::newRow("a still scene, its clock changed, encoded again")
            << vga << SceneFrame{0, 0, 36000} << vga << SceneFrame{0, 0, 36061} << 85 << true;
        QTest::newRow("the same at 1280 x 720, decoded reduced")
            << hd << SceneFrame{0, 0, 7199} << hd << SceneFrame{0, 0, 7200} << 75 << true;
        QTest::newRow("the same at a high quality")
            << vga << SceneFrame{0, 0, 100} << vga << SceneFrame{0, 0, 101} << 95 << true;
        QTest::newRow("a still scene whose noise of +-4 is encoded each time")
            << vga << SceneFrame{0, 1, 500} << vga << SceneFrame{0, 2, 560} << 85 << false;
        QTest::newRow("noise at a low quality, no clock")
            << hd << SceneFrame{0, 3, -1} << hd << SceneFrame{0, 4, -1} << 50 << false;
        QTest::newRow("a moving scene")
            << vga << SceneFrame{0, 0, 10} << vga << SceneFrame{3, 0, 11} << 85 << false;
        QTest::newRow("a moving scene at 1280 x 720")
            << hd << SceneFrame{40, 0, -1} << hd << SceneFrame{41, 0, -1} << 85 << false;
        // Both frames hold the same default scene and the widths are equal; only the height
        // differs, 480 against 360.
        QTest::newRow("another size")
            << vga << SceneFrame{} << QSize(640, 360) << SceneFrame{} << 85 << false;
    }

    void samePicture() {
        QFETCH(QSize, firstSize);
        QFETCH(SceneFrame, first);
        QFETCH(QSize, secondSize);
        QFETCH(SceneFrame, second);
        QFETCH(int, quality);
        QFETCH(bool, same);
        const QByteArray a = Encoded(Scene(firstSize, first), "JPEG", quality);
        const QByteArray b = Encoded(Scene(secondSize, second), "JPEG", quality);
        // Identical bytes would make an answer of "same" prove nothing, so each row must give two
        // different files.
        QVERIFY(a != b);
        const DecodedPicture pa = decode(a);
        const DecodedPicture pb = decode(b);
        QCOMPARE(pa.problem, Problem::None);
        QCOMPARE(pb.problem, Problem::None);
        // A camera's pictures are kept for a long list: well under a kB of pixel fingerprint
        // each (a hash per row and per column of at most 80 blocks).
        QVERIFY(pa.fingerprint.size() <= 26 + 4 * 160);
        // The view borrows the bytes without copying, so the fingerprints must outlive it; `pa`
        // and `pb` last until the end of the function.
        const auto view = [](const QByteArray& bytes) {
            return std::string_view(bytes.constData(), bytes.size());
        };
        QCOMPARE(lomtrak::SamePicture(view(pa.fingerprint), view(pb.fingerprint)), same);
        // Also checked in the rows that expect a difference, so a comparison that always says no
        // can't pass them.
        QVERIFY(lomtrak::SamePicture(view(pa.fingerprint), view(pa.fingerprint)));
    }

    void formats_data() {
        // `format` is what the decoder recognised, which it reports for refused data too. `size`
        // stays an invalid QSize() where no dimensions are expected.
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<Problem>("problem");
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<QSize>("size");
        const QImage scene = Scene({320, 240});
        for (const char* format : {"JPEG", "PNG", "BMP", "WEBP"}) {
            QTest::addRow("%s", format)
                << Encoded(scene, format) << Problem::None << QByteArray(format) << QSize(320, 240);
        }
        // Qt writes no GIF: one white pixel.
        QTest::newRow("GIF") << QByteArray(
                                    "GIF89a\x01\x00\x01\x00\x80\x00\x00\xFF\xFF\xFF\x00\x00"
                                    "\x00,\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02"
                                    "D\x01\x00;",
                                    35)
                             << Problem::None << QByteArray("GIF") << QSize(1, 1);
        QTest::newRow("SVG") << QByteArray(
                                    "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/"
                                    "svg\" width=\"10\" height=\"10\"/>")
                             << Problem::NotPicture << QByteArray("SVG") << QSize();
        // The length is given because the data holds zero bytes; without it the string would end
        // at the first one, after three bytes.
        QTest::newRow("SVG compressed, without a content encoding")
            << QByteArray("\x1F\x8B\x08\x00\x00\x00\x00\x00\x00\x03", 10) << Problem::NotPicture
            << QByteArray("GZIP") << QSize();
        QTest::newRow("TIFF, which Qt could read")
            << Encoded(scene, "TIFF") << Problem::NotPicture << QByteArray("TIFF") << QSize();
        QTest::newRow("a web page") << QByteArray("<!DOCTYPE html><html><body>Login</body></html>")
                                    << Problem::NotPicture << QByteArray("HTML") << QSize();
        // Unlike the refusals above, nothing is recognised here, so the format is expected to be
        // empty.
        QTest::newRow("nothing known")
            << QByteArray("just text") << Problem::NotPicture << QByteArray() << QSize();
        // The first 4000 bytes still contain the header, so the size is reported although the
        // pixels can't be decoded in full.
        QTest::newRow("a JPEG cut short")
            << Encoded(scene, "JPEG").left(4000) << Problem::Unreadable << QByteArray("JPEG")
            << QSize(320, 240);
        // The format is recognised, so the verdict is Unreadable rather than NotPicture, but no
        // size can be read.
        QTest::newRow("a PNG signature and nothing else")
            << QByteArray("\x89PNG\r\n\x1A\n", 8) << Problem::Unreadable << QByteArray("PNG")
            << QSize();
    }

    void formats() {
        QFETCH(QByteArray, data);
        QFETCH(Problem, problem);
        QFETCH(QByteArray, format);
        QFETCH(QSize, size);
        const DecodedPicture picture = decode(data);
        QCOMPARE(picture.problem, problem);
        QCOMPARE(picture.format, format);
        QCOMPARE(picture.size, size);
        // The byte count is that of the input and is filled in for refused data as well.
        QCOMPARE(picture.bytes, data.size());
        if (problem != Problem::None) {
            QVERIFY(picture.thumbnail.isEmpty());
            return;
        }
        QCOMPARE(picture.hash, QCryptographicHash::hash(data, QCryptographicHash::Sha256));
        const QImage thumbnail = QImage::fromData(picture.thumbnail, "JPEG");
        // boundedTo() takes the smaller value for each side: 320 x 240 gives 160 x 120, while the
        // GIF's 1 x 1 stays 1 x 1, so small pictures are not enlarged. Sides are cut separately,
        // so a new row whose shape is not 4:3 would need another expectation.
        QCOMPARE(thumbnail.size(), size.boundedTo(QSize(160, 120)));
        // The fingerprint must parse again and carry the original picture's dimensions, not those
        // of the thumbnail.
        const auto print = lomtrak::ParseFingerprint(
            std::string_view(picture.fingerprint.constData(), picture.fingerprint.size()));
        QVERIFY(print.has_value());
        QCOMPARE(QSize(print->width, print->height), size);
        // What every line keeps comes without the slack of the buffers it was read into.
        QCOMPARE(picture.thumbnail.capacity(), picture.thumbnail.size());
        QCOMPARE(picture.fingerprint.capacity(), picture.fingerprint.size());
    }

    // An SVG may name a local file as an image; it is refused before any reader sees it, from
    // a camera's answer and from a local file alike, and the SVG reader is never loaded.
    void svgNeverReadsALocalFile() {
        const QString secret = dir_.filePath(QStringLiteral("secret.png"));
        {
            QFile file(secret);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(Encoded(Scene({32, 32}), "PNG"));
        }
        const QByteArray svg =
            "<svg xmlns=\"http://www.w3.org/2000/svg\" "
            "xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"32\" "
            "height=\"32\"><image width=\"32\" height=\"32\" href=\"" +
            QFile::encodeName(secret) + "\" xlink:href=\"file://" + QFile::encodeName(secret) +
            "\"/></svg>";
        const QString svgFile = dir_.filePath(QStringLiteral("camera.svg"));
        {
            QFile file(svgFile);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(svg);
        }
        // Something else may have loaded the library into this process already, so the end of the
        // test compares with this state instead of demanding that it is absent.
        const bool svgReaderWasMapped = Mapped("libqsvg");
        // Non-blocking, because the expected outcome is that no event arrives; a blocking read
        // would then hang the test.
        const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        QVERIFY(watch >= 0);
        // Added only after the file is written and closed, or the test's own access would be
        // counted.
        QVERIFY(inotify_add_watch(watch, QFile::encodeName(secret).constData(),
                                  IN_OPEN | IN_ACCESS) >= 0);
        const DecodedPicture answered = decode(svg);
        const DecodedPicture local = decodeFile(svgFile);
        // One process served both decodes and is still alive while idle, so its memory map can be
        // examined after the answers.
        QCOMPARE(LiveDecoders().size(), 1);
        QFile decoderMaps(QStringLiteral("/proc/%1/maps").arg(LiveDecoders().first()));
        QVERIFY(decoderMaps.open(QIODevice::ReadOnly));
        QVERIFY(!decoderMaps.readAll().contains("libqsvg"));
        char events[4096];
        // With no events queued the read returns -1 at once; any opening or reading of the watched
        // file would give a positive length.
        const ssize_t seen = read(watch, events, sizeof events);
        close(watch);
        QCOMPARE(answered.problem, Problem::NotPicture);
        QCOMPARE(answered.format, QByteArray("SVG"));
        QCOMPARE(local.problem, Problem::NotPicture);
        QCOMPARE(local.format, QByteArray("SVG"));
        QCOMPARE(seen, ssize_t(-1));  // nobody opened the file the SVG names
        QCOMPARE(Mapped("libqsvg"), svgReaderWasMapped);
    }

    // 850 bytes that claim 16000 x 16000: a progressive decode would hold every coefficient of
    // 256 megapixels (half a gigabyte) before drawing one.
    void hugeProgressiveJpegIsRefusedWithoutMemory() {
        const QByteArray bomb = ProgressiveJpeg(16000, 16000, 2, false);
        QVERIFY(bomb.size() < 1024);
        // Resets the peak resident size, so that VmHWM shows this test's peak only.
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        QVERIFY(clear.open(QIODevice::WriteOnly) && clear.write("5") == 1);
        clear.close();
        // The baseline and the peak are both this process's own figures; memory used inside the
        // decoder process is not part of them.
        const qint64 before = StatusKb("VmRSS:");
        const DecodedPicture picture = decode(bomb);
        const qint64 peak = StatusKb("VmHWM:");
        QCOMPARE(picture.problem, Problem::TooManyPixels);
        QCOMPARE(picture.size, QSize(16000, 16000));
        QCOMPARE(picture.format, QByteArray("JPEG"));
        // Both values are in kB, so the bound is 20 MB above the baseline.
        QVERIFY2(peak - before < 20 * 1024,
                 qPrintable(QStringLiteral("%1 kB more").arg(peak - before)));
    }

    // The limit is the decoder process's own; the program's stays as it was.
    void programsAllocationLimitIsNeverChanged() {
        const int before = QImageReader::allocationLimit();
        // The limit is one static value for the whole process. Moving it off its earlier value
        // means that a reset to that value would be noticed as well as a new limit.
        QImageReader::setAllocationLimit(before + 7);
        DecodeLimits limits;
        limits.allocationLimitMb = 1;
        PictureDecoders decoders(limits);
        PictureDecoding* decoding = decoders.decode(Encoded(Scene({1280, 720}), "PNG"), this);
        const DecodedPicture picture = Await(decoding);
        QCOMPARE(QImageReader::allocationLimit(), before + 7);
        QImageReader::setAllocationLimit(before);
        // 1280 x 720 needs 3.5 MB, over the decoder's 1 MB.
        QCOMPARE(picture.problem, Problem::Unreadable);
    }

    // A progressive JPEG of 40,000 scans that say nothing keeps a decoder busy for seconds;
    // deleting its decode kills the process at once, and the next picture gets a new one.
    void slowDecodeEndsWhenDeleted() {
        PictureDecoders decoders{DecodeLimits{}};
        bool told = false;
        PictureDecoding* slow = decoders.decode(ProgressiveJpeg(2000, 2000, 40'000), this);
        // A second listener beside the spy below. It writes to a local variable, so it can still
        // be checked after `slow` is gone and would show a signal sent during the deletion.
        connect(slow, &PictureDecoding::finished, this, [&told] { told = true; });
        // Polls, because the process need not be visible as soon as decode() returns; first() on
        // the next line needs a list that is not empty.
        QTRY_COMPARE(LiveDecoders().size(), 1);
        const int pid = LiveDecoders().first();
        QSignalSpy finished(slow, &PictureDecoding::finished);
        QVERIFY(!finished.wait(500));  // still decoding
        QElapsedTimer ended;
        ended.start();
        delete slow;
        QTRY_VERIFY_WITH_TIMEOUT(LiveDecoders().isEmpty(), 1000);
        QVERIFY(ended.elapsed() < 1000);
        // Signal 0 only asks whether the pid exists. A zombie would still answer 0, so -1 shows
        // that the process was reaped too, which LiveDecoders() alone can't tell.
        QCOMPARE(kill(pid, 0), -1);
        QVERIFY(!told);

        PictureDecoding* next = decoders.decode(Encoded(Scene({320, 240}), "JPEG"), this);
        QCOMPARE(Await(next).problem, Problem::None);
        delete next;
    }

    // Pictures one after another reuse one process, which runs under its address-space limit;
    // destroying the decoders ends them all, with the decodes still running.
    void processesAreReusedAndEndWithTheDecoders() {
        // Held by pointer so that the test can destroy it midway, while decodes are running.
        auto decoders = std::make_unique<PictureDecoders>(DecodeLimits{});
        const QByteArray jpeg = Encoded(Scene({320, 240}), "JPEG");
        for (int i = 0; i < 3; ++i) {
            PictureDecoding* decoding = decoders->decode(jpeg, this);
            QCOMPARE(Await(decoding).problem, Problem::None);
            delete decoding;
        }
        // Each decode was awaited before the next began, so one process is enough for all three,
        // and it stays alive when idle.
        QCOMPARE(LiveDecoders().size(), 1);
#if !defined(__SANITIZE_ADDRESS__)
        // Left out under AddressSanitizer, which reserves far more address space than such a limit
        // would allow.
        QFile limits(QStringLiteral("/proc/%1/limits").arg(LiveDecoders().first()));
        QVERIFY(limits.open(QIODevice::ReadOnly));
        // The shift turns MB into bytes, the unit of /proc's limits file: 512 would become
        // 536870912. The soft limit is the first number after the label, and the space searched
        // for behind it keeps a longer number with the same beginning from matching.
        const QByteArray addressSpace = QByteArray::number(DecodeLimits{}.addressSpaceMb << 20);
        QVERIFY(limits.readAll().contains("Max address space         " + addressSpace + " "));
#endif
        QList<PictureDecoding*> slow;
        for (int i = 0; i < 3; ++i) {
            slow << decoders->decode(ProgressiveJpeg(2000, 2000, 40'000), this);
        }
        // Three decodes at once get a process each. The idle one from before must be among them,
        // or there would be four.
        QTRY_COMPARE(LiveDecoders().size(), 3);
        QElapsedTimer ended;
        ended.start();
        decoders.reset();
        QTRY_VERIFY_WITH_TIMEOUT(LiveDecoders().isEmpty(), 1000);
        QVERIFY(ended.elapsed() < 1000);
        // The decoding objects outlive the decoders that made them, so deleting them must still
        // work after their owner is gone.
        qDeleteAll(slow);
    }

    // A crashing decoder costs its own picture only.
    void crashedDecoderAnswersUnreadable() {
        PictureDecoders decoders{DecodeLimits{}};
        PictureDecoding* slow = decoders.decode(ProgressiveJpeg(2000, 2000, 40'000), this);
        QTRY_COMPARE(LiveDecoders().size(), 1);
        // Attached before the signal is sent, so that the answer can't be missed; this is also why
        // the result is read from the spy and not through Await().
        QSignalSpy finished(slow, &PictureDecoding::finished);
        // Ends the process as a real memory fault would, in the middle of its work.
        kill(LiveDecoders().first(), SIGSEGV);
        QVERIFY(finished.wait(5000));
        QCOMPARE(finished.first().first().value<DecodedPicture>().problem, Problem::Unreadable);
        delete slow;
        // Goes to the same PictureDecoders object, which must recover from losing its process.
        PictureDecoding* next = decoders.decode(Encoded(Scene({64, 48}), "PNG"), this);
        QCOMPARE(Await(next).problem, Problem::None);
        delete next;
    }

    void localPaths_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<Problem>("problem");
        const QString fifo = dir_.filePath(QStringLiteral("nobody-writes"));
        // Opening a FIFO to read normally blocks until somebody opens it to write, so this row
        // would expose a plain blocking open.
        QVERIFY(mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
        const QString socketPath = dir_.filePath(QStringLiteral("socket"));
        // bind() creates the socket's entry in the folder, and the entry stays after close(), so
        // the path exists with nobody listening.
        const int s = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // qstrncpy() cuts the path at the size of sun_path and always terminates it, so the
        // temporary folder's path must be short enough for the whole name to fit.
        qstrncpy(address.sun_path, QFile::encodeName(socketPath).constData(),
                 sizeof address.sun_path);
        QVERIFY(bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0);
        close(s);
        const QString picture = dir_.filePath(QStringLiteral("cam.jpg"));
        const QString big = dir_.filePath(QStringLiteral("big.jpg"));
        {
            // The inner scope closes both files, which flushes the picture to disk before any row
            // reads it.
            QFile file(picture);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(Encoded(Scene({320, 240}), "JPEG"));
            QFile large(big);
            QVERIFY(large.open(QIODevice::WriteOnly));
            // The file holds only zeros, yet the row expects TooLarge and not NotPicture: the size
            // decides before the content does.
            QVERIFY(large.resize(21 * 1024 * 1024));  // sparse: no megabytes written
        }
        const QString link = dir_.filePath(QStringLiteral("zero-link"));
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), link));
        QTest::newRow("a picture") << picture << Problem::None;
        QTest::newRow("/dev/zero") << "/dev/zero" << Problem::NotRegularFile;
        // The link is followed, so the verdict is about its target.
        QTest::newRow("a link to /dev/zero") << link << Problem::NotRegularFile;
        QTest::newRow("a FIFO nobody writes to") << fifo << Problem::NotRegularFile;
        QTest::newRow("a socket") << socketPath << Problem::NotRegularFile;
        QTest::newRow("a folder") << dir_.path() << Problem::NotRegularFile;
        QTest::newRow("missing") << dir_.filePath(QStringLiteral("none.jpg"))
                                 << Problem::FileMissing;
        QTest::newRow("over the byte cap") << big << Problem::TooLarge;
    }

    // Each is judged in the decoder process; a path that would block blocks nothing here.
    void localPaths() {
        QFETCH(QString, path);
        QFETCH(Problem, problem);
        // If a path did block the decoder, Await() would give up after ten seconds with
        // FileUnreadable, which no row expects.
        QCOMPARE(decodeFile(path).problem, problem);
    }
};

// Creates the application object whose event loop the waits above depend on.
QTEST_MAIN(PictureDecoderTest)
#include "picture_decoder_test.moc"
