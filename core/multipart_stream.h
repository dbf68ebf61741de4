#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace lomtrak {

// The boundary parameter of a multipart content type ("multipart/x-mixed-replace;
// boundary=frame"), without quotes; empty when there is none.
std::string MultipartBoundary(std::string_view contentType);

// What an answer without a telling type holds, judged by its first bytes.
enum class BodyKind {
    NeedMore,   // too few bytes yet to say
    Multipart,  // a "--boundary" line and its part headers: a stream
    Picture,    // the signature of a JPEG, PNG, GIF, BMP or WebP picture
    Other,
};
// `boundary` receives a stream's boundary (without the leading "--"). Leading line breaks are
// skipped; a stream's opening must be whole within the first 4 kB.
BodyKind SniffBody(std::string_view head, std::string* boundary = nullptr);

// Reads the first part of a multipart stream as its bytes arrive. Each byte is looked at a
// bounded number of times (the delimiter's length at most), and only the part's own body is
// kept, so a stream's cost is proportional to what arrived, however it is cut into pieces.
// The part ends at its Content-Length when it gives one, else at the next delimiter.
// Cameras differ in whether the header's boundary already holds the delimiter's leading "--";
// both are taken.
class MultipartFirstPart {
public:
    enum class State {
        Reading,
        Complete,   // part() holds the first part's body
        TooLarge,   // the part, or what came before it, is over the cap
        Malformed,  // no boundary, or part headers past any sane length
    };

    MultipartFirstPart(std::string_view boundary, std::size_t maxBytes);

    // Takes the next bytes of the stream; bytes after the first part are ignored.
    State Feed(std::string_view bytes);
    State state() const { return state_; }
    std::string& part() { return part_; }

private:
    enum class Phase { Preamble, DelimiterLine, Headers, BodyByLength, BodyByDelimiter };

    // Each consumes from the front of `input`.
    void Preamble(std::string_view& input);
    void DelimiterLine(std::string_view& input);
    void Headers(std::string_view& input);
    void BodyByLength(std::string_view& input);
    void BodyByDelimiter(std::string_view& input);

    std::string delimiter_;
    std::size_t maxBytes_;
    State state_ = State::Reading;
    Phase phase_ = Phase::Preamble;
    std::size_t before_ = 0;  // bytes before the part's body: they count against the cap too
    std::string pending_;     // the preamble's tail that may begin a delimiter, or the headers
    std::string rest_;        // what followed a delimiter found in pending_
    bool dashedDelimiter_ = false;  // the delimiter line had "--" before the boundary's dashes
    std::string part_;
    std::size_t length_ = 0;
};

}  // namespace lomtrak
