#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace lomtrak {

// The texts of the camera check, in UTF-8 as the window shows them (they never reach a file).
// A line's status begins with exactly one of "Čeká", "Odpovídá", "Nedostupná: " or
// "Nekontroluje se: ".

inline constexpr std::string_view kCameraWaiting = "Čeká";
// A 304 to a conditional request: the picture the line shows stands.
inline constexpr std::string_view kCameraNotModified = "Odpovídá: beze změny";

// What a camera that answered sent: the picture's format name ("JPEG"), its size in pixels,
// the bytes of the picture and how long the answer took.
struct CameraAnswer {
    std::string format;
    int width = 0;
    int height = 0;
    std::int64_t bytes = 0;
    std::int64_t milliseconds = 0;
};
// "Odpovídá: JPEG 640 × 480, 35 kB, 120 ms".
std::string CameraAnswerStatus(const CameraAnswer& answer);
// "Nedostupná: " + reason.
std::string CameraUnreachableStatus(std::string_view reason);
// "Nekontroluje se: " + reason.
std::string CameraSkippedStatus(std::string_view reason);

// Reasons of "Nedostupná".
inline constexpr std::string_view kReasonRefused = "spojení odmítnuto";
inline constexpr std::string_view kReasonUnknownServer = "neznámý server";
inline constexpr std::string_view kReasonClosed = "spojení ukončeno serverem";
inline constexpr std::string_view kReasonUnreadablePicture = "obrázek nelze přečíst";
inline constexpr std::string_view kReasonTooManyRedirects = "příliš mnoho přesměrování";
inline constexpr std::string_view kReasonInsecureRedirect =
    "přesměrování z https na http odmítnuto";
inline constexpr std::string_view kReasonOtherSchemeRedirect =
    "přesměrování na jinou adresu než http nebo https odmítnuto";
inline constexpr std::string_view kReasonFileMissing = "soubor neexistuje";
inline constexpr std::string_view kReasonFileUnreadable = "soubor nelze číst";
inline constexpr std::string_view kReasonNotRegularFile = "není obyčejný soubor";
// The server went on sending a header long past any camera's.
inline constexpr std::string_view kReasonEndlessHeader = "hlavička odpovědi nemá konec";
// The check could not hold an answer in memory.
inline constexpr std::string_view kReasonOutOfMemory = "nedostatek paměti";
// Reason of "Nekontroluje se" for a row whose check was stopped.
inline constexpr std::string_view kReasonStopped = "zastaveno";
// Reason of "Nekontroluje se" for an address that is not a valid URL: it is never requested.
inline constexpr std::string_view kReasonInvalidAddress = "neplatná adresa";

// What a server or the network layer said, as a reason may quote it: without control
// characters (C0, DEL, C1, and the invisible marks that reorder text or break lines), without
// bytes that start no UTF-8 character, without spaces at its ends, and at most
// kServerTextLimit characters, the last of them "…" when it was cut. Every reason below that
// quotes such a text takes it through here, so a server cannot make a status of any length.
inline constexpr std::size_t kServerTextLimit = 100;
std::string ServerText(std::string_view text);

// "HTTP 404 Not Found" with the server's reason phrase ("HTTP 500" without one); 401 and 407
// say in Czech that the camera wants a login: "HTTP 401 – vyžaduje přihlášení".
std::string HttpStatusReason(int code, std::string_view phrase);
// "neodpověděla do 10 s": nothing arrived for that long (whole seconds, rounded up).
std::string SilenceReason(std::int64_t milliseconds);
// "odpověď nedoběhla do 30 s": the whole answer took longer.
std::string SlowAnswerReason(std::int64_t milliseconds);
// "obrázek je větší než 20 MB" for a cap of 20 MiB.
std::string TooLargeReason(std::int64_t capBytes);
// "odpověď není obrázek (text/html)", "odpověď není obrázek (bez typu)": the type as the server
// sent it.
std::string NotPictureReason(std::string_view contentType);
// "obrázek je příliš velký (16000 × 16000 bodů)": refused before it is decoded.
std::string TooManyPixelsReason(std::int64_t width, std::int64_t height);
// "server 127.0.0.1:8080 neodpovídá": the server's last rows failed to connect, so its remaining
// rows of the pass are not tried.
std::string ServerSilentReason(std::string_view hostAndPort);
// "chyba zabezpečeného spojení: " + what the TLS layer said, in Czech.
std::string SecureConnectionReason(std::string_view detail);
// "chyba sítě: " + what the network layer said, in Czech.
std::string NetworkReason(std::string_view detail);

// "35 kB", "850 B", "1,2 MB": decimal units, as the size of a download is usually given.
std::string ByteSizeText(std::int64_t bytes);

// How the lines of a check stand. `answering` counts fresh pictures only: a row that answers
// with a frozen, stale or placeholder picture counts there instead (core/camera_freshness.h).
struct CameraCounts {
    int answering = 0;
    int unreachable = 0;
    int skipped = 0;
    int waiting = 0;
    int frozen = 0;
    int stale = 0;
    int placeholder = 0;
    int Total() const {
        return answering + unreachable + skipped + waiting + frozen + stale + placeholder;
    }
};
// "Odpovídá 10 z 14 kamer, 2 nedostupné, 1 zamrzlá, 1 zástupný obrázek." with Czech plural
// forms; parts that count nothing are left out, and rows still waiting are told while there
// are any ("…, 3 čekají.").
std::string CameraSummary(const CameraCounts& counts);

}  // namespace lomtrak
