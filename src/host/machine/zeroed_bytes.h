// Zero-filled memory that costs nothing until it is written: fresh pages of the system's, never
// cleared by hand.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace host {

class ZeroedBytes {
  public:
    // calloc hands out untouched zero pages for a large block instead of clearing it.
    explicit ZeroedBytes(std::size_t size)
        : data_(static_cast<std::uint8_t*>(std::calloc(size == 0 ? 1 : size, 1))), size_(size) {
        if (data_ == nullptr) throw std::bad_alloc();
    }
    ~ZeroedBytes() { std::free(data_); }
    ZeroedBytes(const ZeroedBytes&) = delete;
    ZeroedBytes& operator=(const ZeroedBytes&) = delete;

    std::uint8_t* data() { return data_; }
    const std::uint8_t* data() const { return data_; }
    std::size_t size() const { return size_; }

  private:
    std::uint8_t* data_;
    std::size_t size_;
};

}  // namespace host
