#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace lomtrak {

// The boundary parameter of a multipart content type ("multipart/x-mixed-replace;
// boundary=frame"), without quotes; empty when there is none.
std::string MultipartBoundary(std::string_view contentType);

// Where the body of the first part of a multipart stream lies in what has arrived so far.
struct MultipartPart {
    std::size_t offset = 0;
    std::size_t size = 0;
};

// The first part of `received`, once it is complete: by the part's Content-Length when it
// gives one, else up to the next delimiter line. Nothing while the part is still arriving.
// Cameras differ in whether the header's boundary already holds the delimiter's leading "--";
// both are taken.
std::optional<MultipartPart> FirstMultipartPart(std::string_view received,
                                                std::string_view boundary);

}  // namespace lomtrak
