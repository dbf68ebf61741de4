#pragma once

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string_view>
#include <utility>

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
        // A loop: a call to memcpy costs more than these few bytes.
        for (std::size_t i = 0; i < text.size(); ++i)
            bytes_[i] = static_cast<unsigned char>(text[i]);
        bytes_[kTagAt] = static_cast<unsigned char>(text.size());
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
