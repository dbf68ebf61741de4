// The camera check's rules that need no network: addresses, texts and the first part of a stream.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/camera_address.h"
#include "core/camera_status.h"
#include "core/cp1250.h"
#include "core/multipart_stream.h"
#include "tests/fixed_moment.h"

namespace lomtrak {
namespace {

using test::FixedMoment;

// ---- Addresses -----------------------------------------------------------------------------

struct ExpandCase {
    const char* name;
    std::string path;
    std::string format;
    TextEncoding cells;
    std::string expected;  // UTF-8
};

TEST(CameraAddressTest, ExpandsTimestampMarksWithTheGivenClock) {
    const std::vector<ExpandCase> cases = {
        {"no mark", "http://cam/a.jpg", "yyyy", TextEncoding::kCp1250, "http://cam/a.jpg"},
        {"CP1250 mark", "http://cam/\xA7t.jpg", "yyyymmdd", TextEncoding::kCp1250,
         "http://cam/20240307.jpg"},
        {"two marks, one reading", "http://cam/\xA7t/\xA7t.jpg", "hhnnss", TextEncoding::kCp1250,
         "http://cam/140509/140509.jpg"},
        {"Unix time", "http://cam/a?t=\xA7t", "U", TextEncoding::kCp1250,
         "http://cam/a?t=1709816709"},
        {"CP1250 letters become UTF-8", "C:\\Kamery\\\x9Atika\xA7t.jpg", "yyyy",
         TextEncoding::kCp1250,
         "C:\\Kamery\\\xC5\xA1tika"
         "2024.jpg"},
        {"UTF-8 mark", "http://cam/\xC2\xA7t.jpg", "dd.mm.", TextEncoding::kUtf8,
         "http://cam/07.03..jpg"},
        {"UTF-8 path without mark stays", "/kamery/\xC5\xBElu\xC5\xA5.jpg", "yyyy",
         TextEncoding::kUtf8, "/kamery/\xC5\xBElu\xC5\xA5.jpg"},
        {"UTF-8 format the engine cannot take keeps the mark", "x\xC2\xA7t", "\xD0\xB4",
         TextEncoding::kUtf8, "x\xC2\xA7t"},
        {"Czech month name in UTF-8", "/k/\xC2\xA7t", "mmmm", TextEncoding::kUtf8,
         "/k/b\xC5\x99"
         "ezen"},
    };
    const FormatSettings czech = FormatSettings::CzechDefaults();
    for (const ExpandCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ExpandCameraAddress(c.path, c.format, c.cells, czech, FixedMoment), c.expected);
    }
}

TEST(CameraAddressTest, ReadsTheClockOnlyForAMark) {
    int readings = 0;
    const Clock counting = [&readings] {
        ++readings;
        return FixedMoment();
    };
    const FormatSettings czech = FormatSettings::CzechDefaults();
    ExpandCameraAddress("http://cam/a.jpg", "yyyy", TextEncoding::kCp1250, czech, counting);
    ExpandCameraAddress("http://cam/a.jpg", "yyyy", TextEncoding::kUtf8, czech, counting);
    EXPECT_EQ(readings, 0);
    ExpandCameraAddress("http://cam/\xA7t\xA7t", "yyyy", TextEncoding::kCp1250, czech, counting);
    EXPECT_EQ(readings, 1);
}

struct ClassifyCase {
    std::string path;
    CameraPath::Kind kind;
    std::string reason;
};

TEST(CameraAddressTest, Classifies) {
    using Kind = CameraPath::Kind;
    const std::vector<ClassifyCase> cases = {
        {"http://127.0.0.1:8080/cam.jpg", Kind::kWeb, ""},
        {"HTTPS://user:pw@cam.example/a", Kind::kWeb, ""},
        {"http://[::1]/a", Kind::kWeb, ""},
        {"http://", Kind::kUnsupported, "adresa bez serveru"},
        {"https://user@:80/x", Kind::kUnsupported, "adresa bez serveru"},
        // Read as the list check reads them (core/web_address.h).
        {"http://[]/a", Kind::kUnsupported, "adresa bez serveru"},
        {"http:x://cam/a.jpg", Kind::kUnsupported, "adresa bez serveru"},
        {"http://\\\\server\\a.jpg", Kind::kUnsupported, "adresa bez serveru"},
        // QUrl reads "cam\\a.jpg" as the server, which no server can be.
        {"http://cam\\a.jpg", Kind::kUnsupported, "neplatná adresa"},
        {"http://127.0.0.1:99999/x.jpg", Kind::kUnsupported, "neplatná adresa"},
        {"http://ca m/x.jpg", Kind::kUnsupported, "neplatná adresa"},
        {"https://[::1/x.jpg", Kind::kUnsupported, "neplatná adresa"},
        {"http://user:S3cret#Pw@127.0.0.1:1/x", Kind::kWeb, ""},
        {"file:///tmp/cam.jpg", Kind::kLocalFile, ""},
        {"/tmp/cam.jpg", Kind::kLocalFile, ""},
        {"kamery/cam.jpg", Kind::kLocalFile, ""},
        {"C:\\Kamery\\cam.jpg", Kind::kLocalFile, ""},
        {"\\\\server\\share\\cam.jpg", Kind::kLocalFile, ""},
        {"", Kind::kUnsupported, "bez cesty"},
        {"ftp://cam/a.jpg", Kind::kUnsupported, "adresa ftp: se nekontroluje"},
        {"RTSP://cam/stream", Kind::kUnsupported, "adresa rtsp: se nekontroluje"},
        {"mailto:cam@example.com", Kind::kUnsupported, "adresa mailto: se nekontroluje"},
        {"javascript:alert(1)", Kind::kUnsupported, "adresa javascript: se nekontroluje"},
    };
    for (const ClassifyCase& c : cases) {
        SCOPED_TRACE(c.path);
        const CameraPath path = ClassifyCameraPath(c.path);
        EXPECT_EQ(path.kind, c.kind);
        EXPECT_EQ(path.reason, c.reason);
    }
}

TEST(CameraAddressTest, HidesPasswords) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"http://admin:tajne@127.0.0.1/cam.jpg", "http://admin:***@127.0.0.1/cam.jpg"},
        {"https://a:b:c@cam:81/x?y=z", "https://a:***@cam:81/x?y=z"},
        {"http://admin@cam/cam.jpg", "http://admin@cam/cam.jpg"},
        {"http://cam/a?mail=x@y:z", "http://cam/a?mail=x@y:z"},
        {"http://cam/", "http://cam/"},
        {"/tmp/a:b@c", "/tmp/a:b@c"},
        {"http://u:p@s@cam/", "http://u:***@cam/"},
        {"http://u:p\\w@cam\\a.jpg", "http://u:***@cam\\a.jpg"},  // QUrl sends the password "p\w"
        // Whatever the password holds, and whatever '@' the rest holds.
        {"http://user:S3cret#Pw@127.0.0.1:1/x", "http://user:***@127.0.0.1:1/x"},
        {"http://u:a/b?c@cam/x@y.jpg", "http://u:***@cam/x@y.jpg"},
        {"http://u:#?/@x@cam/", "http://u:***@cam/"},
        {"http://u:p@cam/a?mail=x:y@z", "http://u:***@cam/a?mail=x:y@z"},
        {"http://:pw@cam/", "http://:***@cam/"},
        {"http://cam:8080/a:b@c.jpg", "http://cam:8080/a:b@c.jpg"},
        {"http://[::1]:81/a:b@c", "http://[::1]:81/a:b@c"},
    };
    for (const auto& [address, shown] : cases) {
        SCOPED_TRACE(address);
        EXPECT_EQ(HidePassword(address), shown);
    }
}

TEST(Cp1250Test, ToUtf8CoversTheUpperHalf) {
    EXPECT_EQ(Cp1250ToUtf8("\x8A\x9A\xE8\xF8\x80"), "Ššč\xC5\x99\xE2\x82\xAC");
    EXPECT_EQ(Cp1250ToUtf8(std::string("a\x81z", 3)), "a\xEF\xBF\xBDz");
    // Every assigned byte goes there and back unchanged.
    for (int b = 1; b < 256; ++b) {
        if (b == 0x81 || b == 0x83 || b == 0x88 || b == 0x90 || b == 0x98) continue;
        const std::string one(1, static_cast<char>(b));
        SCOPED_TRACE(b);
        EXPECT_EQ(Utf8ToCp1250(Cp1250ToUtf8(one)), one);
    }
}

// ---- Texts ---------------------------------------------------------------------------------

TEST(CameraStatusTest, LinesAndReasons) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {CameraAnswerStatus({"JPEG", 640, 480, 35'000, 120}),
         "Odpovídá: JPEG 640 × 480, 35 kB, 120 ms"},
        {CameraAnswerStatus({"PNG", 1, 1, 68, 3}), "Odpovídá: PNG 1 × 1, 68 B, 3 ms"},
        {CameraUnreachableStatus(HttpStatusReason(404, "Not Found")),
         "Nedostupná: HTTP 404 Not Found"},
        {HttpStatusReason(401, "Unauthorized"), "HTTP 401 – vyžaduje přihlášení"},
        {HttpStatusReason(500, ""), "HTTP 500"},
        {SilenceReason(10'000), "neodpověděla do 10 s"},
        {SilenceReason(300), "neodpověděla do 1 s"},
        {SlowAnswerReason(30'000), "odpověď nedoběhla do 30 s"},
        {TooLargeReason(20 * 1024 * 1024), "obrázek je větší než 20 MB"},
        {TooLargeReason(64 * 1024), "obrázek je větší než 64 kB"},
        {NotPictureReason("text/html"), "odpověď není obrázek (text/html)"},
        {NotPictureReason(""), "odpověď není obrázek (bez typu)"},
        {TooManyPixelsReason(16000, 16000), "obrázek je příliš velký (16000 × 16000 bodů)"},
        {ServerSilentReason("127.0.0.1:8080"), "server 127.0.0.1:8080 neodpovídá"},
        {SecureConnectionReason("The certificate is self-signed, and untrusted"),
         "chyba zabezpečeného spojení: The certificate is self-signed, and untrusted"},
        {CameraSkippedStatus(kReasonStopped), "Nekontroluje se: zastaveno"},
        {ByteSizeText(999), "999 B"},
        {ByteSizeText(1'000), "1 kB"},
        {ByteSizeText(999'499), "999 kB"},
        {ByteSizeText(999'500), "1,0 MB"},
        {ByteSizeText(1'250'000), "1,3 MB"},
        {ByteSizeText(21'000'000), "21,0 MB"},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(text, expected);
}

// The characters of a UTF-8 text.
std::size_t Characters(std::string_view text) {
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

std::string Repeated(std::string_view piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += piece;
    return text;
}

TEST(CameraStatusTest, ServerTextsAreCleanAndShort) {
    const std::string a99 = Repeated("a", 99);
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Not Found", "Not Found"},
        {"No\x01t\x1B Fo\tund\x7F\r\n", "Not Found"},
        {"Not\xC2\x85 Found", "Not Found"},  // C1 control
        {"\xE2\x80\xAE"
         "dnuoF toN",
         "dnuoF toN"},  // right-to-left override
        {"a\xE2\x80\xA8\xE2\x81\xA6"
         "b",
         "ab"},  // line separator, isolate
        {"a\xFF\xFE"
         "b",
         "ab"},  // no UTF-8 at all
        {"a\xC0\xAF"
         "b\xED\xA0\x80"
         "c",
         "abc"},               // overlong form, surrogate
        {"ab\xE2\x82", "ab"},  // cut inside a character
        {"  Nenalezeno  ", "Nenalezeno"},
        {"\x01\x02\x03", ""},
        {"\xC4\x8D\xF0\x9F\x93\xB7", "\xC4\x8D\xF0\x9F\x93\xB7"},  // č and a camera
        {a99 + "b", a99 + "b"},                                    // 100 characters fit
        {a99 + "b   ", a99 + "b"},
        {a99 + "bc", a99 + "…"},
        {a99 + "b \x01"
               "c",
         a99 + "…"},
        {Repeated("x ", 60), Repeated("x ", 49) + "x…"},
        {Repeated("\xC4\x8D", 4096), Repeated("\xC4\x8D", 99) + "…"},
    };
    for (const auto& [text, shown] : cases) {
        SCOPED_TRACE(text.substr(0, 40));
        EXPECT_EQ(ServerText(text), shown);
    }
}

// An 8 KiB reason phrase, type or detail with control characters reaches no status whole.
TEST(CameraStatusTest, ReasonsQuoteServerTextsCut) {
    const std::string hostile = Repeated("Bad\x1B[31m\r\n\x7F", 1024);
    const std::string shown = ServerText(hostile);
    ASSERT_EQ(Characters(shown), kServerTextLimit);
    ASSERT_EQ(shown.find_first_of("\x1B\r\n\x7F"), std::string::npos);
    const std::vector<std::pair<std::string, std::string>> cases = {
        {HttpStatusReason(404, hostile), "HTTP 404 " + shown},
        {NotPictureReason(hostile), "odpověď není obrázek (" + shown + ")"},
        {SecureConnectionReason(hostile), "chyba zabezpečeného spojení: " + shown},
        {NetworkReason(hostile), "chyba sítě: " + shown},
        {ServerSilentReason(hostile), "server " + shown + " neodpovídá"},
        {HttpStatusReason(502, "\x01\x02"), "HTTP 502"},
        {NotPictureReason("\r\n"), "odpověď není obrázek (bez typu)"},
    };
    for (const auto& [reason, expected] : cases) EXPECT_EQ(reason, expected);
}

struct SummaryCase {
    CameraCounts counts;
    std::string expected;
};

TEST(CameraStatusTest, SummaryUsesCzechPluralForms) {
    const std::vector<SummaryCase> cases = {
        {{10, 1, 1, 0}, "Odpovídá 10 z 12 kamer, 1 nedostupná, 1 se nekontroluje."},
        {{1, 0, 0, 0}, "Odpovídá 1 z 1 kamery."},
        {{0, 1, 0, 0}, "Odpovídá 0 z 1 kamery, 1 nedostupná."},
        {{2, 2, 2, 0}, "Odpovídají 2 z 6 kamer, 2 nedostupné, 2 se nekontrolují."},
        {{4, 5, 5, 0}, "Odpovídají 4 z 14 kamer, 5 nedostupných, 5 se nekontroluje."},
        {{5, 0, 0, 3}, "Odpovídá 5 z 8 kamer, 3 čekají."},
        {{0, 0, 0, 1}, "Odpovídá 0 z 1 kamery, 1 čeká."},
        {{0, 0, 0, 7}, "Odpovídá 0 z 7 kamer, 7 čeká."},
        {{0, 0, 0, 0}, "Odpovídá 0 z 0 kamer."},
    };
    for (const SummaryCase& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(CameraSummary(c.counts), c.expected);
    }
}

// ---- Streams -------------------------------------------------------------------------------

TEST(MultipartStreamTest, Boundary) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"multipart/x-mixed-replace;boundary=ffmpeg", "ffmpeg"},
        {"multipart/x-mixed-replace; boundary=\"frame\"", "frame"},
        {"multipart/x-mixed-replace; charset=x; Boundary=--myboundary ", "--myboundary"},
        {"multipart/x-mixed-replace", ""},
        {"image/jpeg", ""},
    };
    for (const auto& [type, boundary] : cases) {
        SCOPED_TRACE(type);
        EXPECT_EQ(MultipartBoundary(type), boundary);
    }
}

struct PartCase {
    const char* name;
    std::string received;
    std::string boundary;
    MultipartFirstPart::State state;
    std::string body;  // when Complete
};

// Every case is fed whole, byte by byte and in pieces of 7: the verdict must not depend on how
// the stream was cut.
TEST(MultipartStreamTest, FirstPart) {
    using State = MultipartFirstPart::State;
    const std::string withLength =
        "--frame\r\nContent-Type: image/jpeg\r\nContent-Length: 5\r\n\r\nABCDE\r\n";
    const std::vector<PartCase> cases = {
        {"by length", withLength, "frame", State::Complete, "ABCDE"},
        {"by length, still arriving", withLength.substr(0, withLength.size() - 4), "frame",
         State::Reading, ""},
        {"by length, a delimiter inside the body",
         "--f\r\nContent-Length: 9\r\n\r\nA\r\n--f\r\nB\r\n", "f", State::Complete,
         "A\r\n--f\r\nB"},
        {"by delimiter", "--frame\r\nContent-Type: image/jpeg\r\n\r\nAB\r\nCD\r\n--frame\r\n",
         "frame", State::Complete, "AB\r\nCD"},
        {"by delimiter, still arriving", "--frame\r\n\r\nABCD", "frame", State::Reading, ""},
        {"preamble and bare line feeds", "junk\n--b\nContent-length: 2\n\nXY--b", "b",
         State::Complete, "XY"},
        {"boundary with its dashes", "--myboundary\r\n\r\nQ\r\n--myboundary", "--myboundary",
         State::Complete, "Q"},
        {"boundary with its dashes, lines with two more",
         "----myboundary\r\n\r\nQ\r\n----myboundary", "--myboundary", State::Complete, "Q"},
        {"empty part by length", "--b\r\nContent-Length: 0\r\n\r\n", "b", State::Complete, ""},
        {"headers still arriving", "--frame\r\nContent-Type: ima", "frame", State::Reading, ""},
        {"no delimiter yet", "garbage", "frame", State::Reading, ""},
        {"no boundary", withLength, "", State::Malformed, ""},
        {"declared length over the cap", "--b\r\nContent-Length: 101\r\n\r\nA", "b",
         State::TooLarge, ""},
        {"part over the cap", "--b\r\n\r\n" + std::string(101, 'A'), "b", State::TooLarge, ""},
        {"no delimiter within the cap", std::string(101, '-'), "frame", State::TooLarge, ""},
        {"headers without end", "--b\r\n" + std::string(20'000, 'h'), "b", State::Malformed, ""},
    };
    for (const PartCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (const std::size_t piece : {c.received.size(), std::size_t{1}, std::size_t{7}}) {
            SCOPED_TRACE(piece);
            // The header cap is far above this cap: only the case of endless headers meets it.
            MultipartFirstPart reader(c.boundary, c.received.size() > 10'000 ? 30'000 : 100);
            for (std::size_t at = 0; at < c.received.size(); at += piece) {
                reader.Feed(std::string_view(c.received).substr(at, piece));
            }
            ASSERT_EQ(reader.state(), c.state);
            if (c.state == State::Complete) {
                EXPECT_EQ(reader.part(), c.body);
            }
        }
    }
}

// A stream whose delimiter never comes, fed in the small pieces a camera sends, ends at the cap
// as soon as the part passes it.
TEST(MultipartStreamTest, PartWithoutEndIsRefusedAtTheCap) {
    MultipartFirstPart reader("frame", 1 << 20);
    reader.Feed("--frame\r\n\r\n");
    const std::string piece(2048, 'x');
    int pieces = 0;
    while (reader.state() == MultipartFirstPart::State::Reading && pieces < 1000) {
        reader.Feed(piece);
        ++pieces;
    }
    EXPECT_EQ(reader.state(), MultipartFirstPart::State::TooLarge);
    EXPECT_EQ(pieces, 513);
}

TEST(MultipartStreamTest, SniffBody) {
    struct SniffCase {
        const char* name;
        std::string head;
        BodyKind kind;
        std::string boundary;
    };
    const std::vector<SniffCase> cases = {
        {"ffmpeg's stream", "--ffmpeg\r\nContent-type: image/jpeg\r\nContent-length: 9\r\n\r\n\xFF",
         BodyKind::Multipart, "ffmpeg"},
        {"leading line break, bare line feeds", "\r\n--b\nContent-Type: image/jpeg\n\n",
         BodyKind::Multipart, "b"},
        {"part headers still arriving", "--ffmpeg\r\nContent-type: ima", BodyKind::NeedMore, ""},
        {"boundary line still arriving", "--ffm", BodyKind::NeedMore, ""},
        {"no part headers", "--b\r\n\r\nbody", BodyKind::Other, ""},
        {"no header line", "--b\r\nnot a header\r\n\r\n", BodyKind::Other, ""},
        {"space in the boundary", "--a b\r\nX: y\r\n\r\n", BodyKind::Other, ""},
        {"endless boundary line", "--" + std::string(5000, 'b'), BodyKind::Other, ""},
        {"headers that never end", "--b\r\n" + std::string(5000, 'h'), BodyKind::Other, ""},
        {"JPEG", "\xFF\xD8\xFF\xE0", BodyKind::Picture, ""},
        {"PNG", "\x89PNG\r\n\x1A\n\0", BodyKind::Picture, ""},
        {"PNG still arriving", "\x89PN", BodyKind::NeedMore, ""},
        {"GIF", "GIF89a", BodyKind::Picture, ""},
        {"BMP", "BM\x36\0", BodyKind::Picture, ""},
        {"WebP", std::string("RIFF\x10\0\0\0WEBPVP8 ", 16), BodyKind::Picture, ""},
        {"RIFF of sound", std::string("RIFF\x10\0\0\0WAVEfmt ", 16), BodyKind::Other, ""},
        {"a page", "<html><body>", BodyKind::Other, ""},
        {"nothing yet", "", BodyKind::NeedMore, ""},
    };
    for (const SniffCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string boundary;
        EXPECT_EQ(SniffBody(c.head, &boundary), c.kind);
        EXPECT_EQ(boundary, c.boundary);
    }
}

}  // namespace
}  // namespace lomtrak
