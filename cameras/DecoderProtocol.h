#pragma once

// What the camera module and its decoder program (cameras/decoder) say to each other over the
// program's standard input and output. Each message is a frame: its length (4 bytes, big
// endian) and then its body. A request's body is its kind and the picture's bytes or a local
// file's path; an answer's body is the DecodedPicture. The decoder answers the requests in
// order, one at a time.

#include <QByteArray>
#include <QStringList>
#include <optional>

#include "cameras/PictureDecoder.h"

namespace lomtrak::ui::decoder {

enum class Request : char {
    Data = 'D',  // the body holds the picture's bytes
    File = 'F',  // the body holds a local path, in the file system's encoding
};

constexpr int kFrameHeader = 4;
// An answer holds a thumbnail and a fingerprint of a few kB each; anything far larger is no
// answer of the decoder.
constexpr qint64 kMaxAnswer = 4 * 1024 * 1024;

QByteArray Frame(const QByteArray& body);
// The length a frame beginning at `header` (kFrameHeader bytes) announces.
quint32 FrameLength(const char* header);

// The whole frame of a request: the picture's bytes are copied once, into it.
QByteArray RequestFrame(Request kind, const QByteArray& payload);

QByteArray AnswerBody(const DecodedPicture& picture);
std::optional<DecodedPicture> ParseAnswer(const QByteArray& body);

// The decoder's command line for `limits`, and the limits read back from it.
QStringList Arguments(const DecodeLimits& limits);
std::optional<DecodeLimits> ParseArguments(const QStringList& arguments);

}  // namespace lomtrak::ui::decoder
