/*
 * Holds one window of the file. buf_ holds the window's bytes and start_ its file offset. at
 * serves a request from the window when it fits, otherwise it refills the window from the
 * requested offset.
 */
#include "metadata/byte_source.h"

#include <unistd.h>

#include <cerrno>

namespace kavelora {

Bytes FileSource::at(std::uint64_t offset, std::size_t n) {
    if (offset >= size_) return {};
    n = static_cast<std::size_t>(std::min<std::uint64_t>(n, size_ - offset));
    // Refills when the range starts before the window, past its end, or runs beyond it. For
    // example, with start_ 0 and 16384 bytes, a 1000-byte request at 16000 finds only 384 bytes
    // and reloads from 16000.
    if (offset < start_ || offset - start_ > buf_.size() || buf_.size() - (offset - start_) < n) {
        if (!fill(offset, std::max(n, Chunk))) return {};
        // A short read can leave fewer bytes than asked for.
        n = std::min(n, buf_.size());
    }
    return Bytes(buf_).subspan(static_cast<std::size_t>(offset - start_), n);
}

bool FileSource::fill(std::uint64_t offset, std::size_t want) {
    want = static_cast<std::size_t>(std::min<std::uint64_t>(want, size_ - offset));
    buf_.resize(want);
    std::size_t got = 0;
    while (got < want) {
        const ssize_t r = ::pread(fd_, buf_.data() + got, want - got, static_cast<off_t>(offset + got));
        if (r < 0 && errno == EINTR) continue;
        // Zero means the file ended early; only a negative result marks failure.
        if (r <= 0) {
            if (r < 0) failed_ = true;
            break;
        }
        got += static_cast<std::size_t>(r);
    }
    buf_.resize(got);
    start_ = offset;
    return got > 0;
}

}  // namespace kavelora
