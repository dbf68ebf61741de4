#pragma once

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string_view>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace lomtrak {

// The text of one cell of the entry table in 16 bytes: up to 15 bytes are held in place, a
// longer text is either a view into a text the table keeps for it (a loaded file's, shared and
// never changed) or a block of its own. A list of 100,000 loaded entries thus needs no
// allocation per cell; a cell gets storage of its own only when it is written.
//
// The view form does not own what it points to: whoever makes one (EntryTable) keeps the text
// alive for as long as the cell may refer to it.
class CellText {
public:
    CellText() { Clear(); }
    ~CellText() { Release(); }
    CellText(const CellText& other) { CopyFrom(other); }
    CellText(CellText&& other) noexcept {
        std::memcpy(bytes_, other.bytes_, sizeof bytes_);
        other.Clear();
    }
    CellText& operator=(const CellText& other) {
        if (this != &other) {
            CellText copy(other);
            Swap(copy);
        }
        return *this;
    }
    CellText& operator=(CellText&& other) noexcept {
        if (this != &other) {
            Release();
            std::memcpy(bytes_, other.bytes_, sizeof bytes_);
            other.Clear();
        }
        return *this;
    }
    void Swap(CellText& other) noexcept {
        unsigned char held[sizeof bytes_];
        std::memcpy(held, bytes_, sizeof bytes_);
        std::memcpy(bytes_, other.bytes_, sizeof bytes_);
        std::memcpy(other.bytes_, held, sizeof bytes_);
    }

    // A copy of `text`, in place when it fits.
    static CellText Copy(std::string_view text) {
        CellText cell;
        cell.Assign(text);
        return cell;
    }
    // Refers to `text` without copying it, or holds it in place when it fits.
    static CellText View(std::string_view text) {
        CellText cell;
        cell.AssignView(text);
        return cell;
    }

    std::string_view Text() const {
        const unsigned char tag = bytes_[kTagAt];
        if (tag <= kInPlace) return {reinterpret_cast<const char*>(bytes_), tag};
        const char* data;
        std::uint32_t size;
        std::memcpy(&data, bytes_, sizeof data);
        std::memcpy(&size, bytes_ + sizeof data, sizeof size);
        return {data, size};
    }
    bool IsView() const { return bytes_[kTagAt] == kView; }

    // Refers to `text` as View does, without a temporary cell: a load fills every cell so.
    void AssignView(std::string_view text) {
        Release();
        if (text.size() <= kInPlace) {
            SetInPlace(text);
        } else {
            SetFar(text.data(), text.size(), kView);
        }
    }

    // For an empty cell (a new one): refers to `text` when it lies within `kept` and does not
    // fit in place, else holds a copy, as AssignView and Assign do.
    void AssignNew(std::string_view text, std::string_view kept) {
        const char* const keptEnd = kept.data() + kept.size();
        const bool within = text.data() >= kept.data() && text.data() + text.size() <= keptEnd;
        if (text.size() > kInPlace) {
            if (within) {
                SetFar(text.data(), text.size(), kView);
            } else {
                Assign(text);
            }
            return;
        }
#if defined(__SSE2__)
        // The short values of a list differ in length from row to row, and a branch on the
        // length is mispredicted so often that it costs more than copying sixteen bytes
        // whatever the length, when the kept text goes on that far.
        if (within && keptEnd - text.data() >= 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data()));
            const __m128i places =
                _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
            const auto size = static_cast<int>(text.size());
            const __m128i held = _mm_cmplt_epi8(places, _mm_set1_epi8(static_cast<char>(size)));
            const __m128i tag = _mm_slli_si128(_mm_cvtsi32_si128(size), kTagAt);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes_),
                             _mm_or_si128(_mm_and_si128(bytes, held), tag));
            return;
        }
#endif
        SetInPlace(text);
    }

    void Assign(std::string_view text) {
        CellText next;
        if (text.size() <= kInPlace) {
            next.SetInPlace(text);
        } else {
            if (text.size() > UINT32_MAX) throw std::length_error("cell text too long");
            char* block = new char[text.size()];
            std::memcpy(block, text.data(), text.size());
            next.SetFar(block, text.size(), kOwned);
        }
        Swap(next);
    }

private:
    static constexpr std::size_t kInPlace = 15;
    static constexpr std::size_t kTagAt = 15;
    static constexpr unsigned char kView = 0x80;
    static constexpr unsigned char kOwned = 0x81;

    void Clear() {
        std::memset(bytes_, 0, sizeof bytes_);  // in place, length 0
    }
    void SetInPlace(std::string_view text) {
        // Two copies of a fixed size that may overlap, never reading past the text: a load
        // writes most cells so, and a call to memcpy or a loop costs more than these few bytes.
        const char* data = text.data();
        const std::size_t size = text.size();
        if (size >= 8) {
            CopyFixed<8>(0, data);
            CopyFixed<8>(size - 8, data + size - 8);
        } else if (size >= 4) {
            CopyFixed<4>(0, data);
            CopyFixed<4>(size - 4, data + size - 4);
        } else if (size >= 2) {
            CopyFixed<2>(0, data);
            CopyFixed<2>(size - 2, data + size - 2);
        } else if (size == 1) {
            bytes_[0] = static_cast<unsigned char>(data[0]);
        }
        bytes_[kTagAt] = static_cast<unsigned char>(size);
    }
    template <std::size_t N>
    void CopyFixed(std::size_t at, const char* from) {
        std::memcpy(bytes_ + at, from, N);
    }
    void SetFar(const char* data, std::size_t size, unsigned char tag) {
        const auto size32 = static_cast<std::uint32_t>(size);
        std::memcpy(bytes_, &data, sizeof data);
        std::memcpy(bytes_ + sizeof data, &size32, sizeof size32);
        bytes_[kTagAt] = tag;
    }
    void CopyFrom(const CellText& other) {
        if (other.bytes_[kTagAt] == kOwned) {
            Clear();
            Assign(other.Text());
        } else {
            std::memcpy(bytes_, other.bytes_, sizeof bytes_);
        }
    }
    void Release() {
        if (bytes_[kTagAt] == kOwned) delete[] Text().data();
    }

    alignas(8) unsigned char bytes_[16];
};

static_assert(sizeof(CellText) == 16);

}  // namespace lomtrak
