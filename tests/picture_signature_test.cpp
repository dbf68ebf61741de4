/*
 * Hands the opening bytes of many kinds of data to SignatureOf and compares the two parts of its
 * answer, the cameraPicture flag and the format name. Formats that are recognised but no camera
 * picture have a name with the flag false; heads that are unknown or too short have the flag false
 * and an empty name.
 */
#include "core/picture_signature.h"

#include <gtest/gtest.h>

#include <string>

namespace lomtrak {
namespace {

using namespace std::literals;

// The heads need sv literals, whose length counts embedded zero bytes; taken as a plain C string,
// the JPEG head would end after four bytes.
struct SignatureCase {
    std::string_view head;
    bool cameraPicture;
    const char* format;
};

TEST(PictureSignatureTest, NamesCameraPicturesAndWhatElseCame) {
    const SignatureCase cases[] = {
        {"\xFF\xD8\xFF\xE0\0\x10JFIF"sv, true, "JPEG"},
        {"\x89PNG\r\n\x1A\n\0\0\0\rIHDR"sv, true, "PNG"},
        {"GIF89a\1\0\1\0"sv, true, "GIF"},
        {"GIF87a"sv, true, "GIF"},
        {"BM\x36\0\0\0"sv, true, "BMP"},
        {"RIFF\x24\0\0\0WEBPVP8 "sv, true, "WEBP"},
        {"RIFF\x24\0\0\0WAVEfmt "sv, false, ""},
        {"<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\">"sv, false, "SVG"},
        {"\xEF\xBB\xBF  <svg>"sv, false, "SVG"},
        {"\n<!DOCTYPE html><html>"sv, false, "HTML"},
        {"<?xml version=\"1.0\"?><rss>"sv, false, "XML"},
        {"\x1F\x8B\x08\0"sv, false, "GZIP"},
        {"II*\0\x08\0"sv, false, "TIFF"},
        {"MM\0*"sv, false, "TIFF"},
        {"\0\0\1\0\1\0"sv, false, "ICO"},
        {"%PDF-1.7"sv, false, "PDF"},
        {"\0\0\0\x1C"
         "ftypavif"sv,
         false, "AVIF"},
        {"\0\0\0\x18"
         "ftypheic"sv,
         false, "HEIF"},
        {"P6\n320 240\n255\n"sv, false, "PPM"},
        // Too short to be anything, and nothing read past the end.
        {"\xFF\xD8"sv, false, ""},
        {"RIFF"sv, false, ""},
        {"\0\0\0\0ftyp"sv, false, ""},
        {""sv, false, ""},
        {"Unauthorized"sv, false, ""},
    };
    for (const SignatureCase& c : cases) {
        // substr cuts at the end of shorter heads, so the empty one is fine here too.
        SCOPED_TRACE(std::string(c.head.substr(0, 12)));
        const PictureSignature signature = SignatureOf(c.head);
        EXPECT_EQ(signature.cameraPicture, c.cameraPicture);
        EXPECT_EQ(signature.format, c.format);
    }
}

}  // namespace
}  // namespace lomtrak
