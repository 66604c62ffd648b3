/*
 * Puts ISA-L's igzip and zlib behind a single incremental call for zlib-wrapped streams. State
 * records which engine is in use and whether it was set up. Its destructor ends a zlib stream only
 * after inflateInit succeeded. The constructor takes ISA-L only when the build has it and Fastest
 * is asked for. Inflate clamps each call to 1 << 30 bytes each way, moves the caller's pointers
 * and sizes on by what was consumed and produced, and turns each engine's status into Going, Ended
 * or Refused.
 */
#include "StreamInflater.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <new>

#if defined(TIDEMARK_HAVE_ISAL)
#include <isa-l/igzip_lib.h>
#endif

namespace {

// Both engines count in 32 bits.
constexpr std::size_t kMostAtOnce = std::size_t(1) << 30;

}  // namespace

struct StreamInflater::State {
    bool zlib = true;
    bool ready = false;
    z_stream z{};
#if defined(TIDEMARK_HAVE_ISAL)
    inflate_state isal{};
#endif

    // Only a zlib stream that inflateInit accepted has anything for inflateEnd to release.
    ~State() {
        if (zlib && ready) inflateEnd(&z);
    }
};

// When allocation fails, state_ stays null, IsReady is false, and every Inflate returns Refused.
StreamInflater::StreamInflater(Engine engine) : state_(new (std::nothrow) State) {
    if (!state_) return;
#if defined(TIDEMARK_HAVE_ISAL)
    if (engine == Engine::Fastest) {
        state_->zlib = false;
        isal_inflate_init(&state_->isal);
        // ISA-L then expects the zlib header and the Adler-32 trailer, the same wrapping that
        // inflateInit expects.
        state_->isal.crc_flag = ISAL_ZLIB;
        state_->ready = true;
        return;
    }
#else
    (void)engine;
#endif
    state_->ready = inflateInit(&state_->z) == Z_OK;
}

StreamInflater::~StreamInflater() = default;

bool StreamInflater::IsReady() const {
    return state_ && state_->ready;
}

const char* StreamInflater::Name() const {
    return state_ && !state_->zlib ? "ISA-L" : "zlib";
}

bool StreamInflater::HasFastEngine() {
#if defined(TIDEMARK_HAVE_ISAL)
    return true;
#else
    return false;
#endif
}

StreamInflater::Result StreamInflater::Inflate(const std::uint8_t*& in, std::size_t& inSize,
                                               std::uint8_t*& out, std::size_t& outSize) {
    if (!IsReady()) return Result::Refused;
    // Larger buffers take several calls. Each call moves the pointers only by what was done, so
    // the rest is still there for the next one.
    const auto inNow = std::min(inSize, kMostAtOnce), outNow = std::min(outSize, kMostAtOnce);
#if defined(TIDEMARK_HAVE_ISAL)
    if (!state_->zlib) {
        inflate_state& s = state_->isal;
        s.next_in = const_cast<std::uint8_t*>(in);
        s.avail_in = std::uint32_t(inNow);
        s.next_out = out;
        s.avail_out = std::uint32_t(outNow);
        const int status = isal_inflate(&s);
        // ISA-L leaves its counters meaningless when it stops on bad data:
        // they must not move the caller's pointers, who starts over anyway.
        if (status != ISAL_DECOMP_OK || s.avail_in > inNow || s.avail_out > outNow)
            return Result::Refused;
        in += inNow - s.avail_in;
        inSize -= inNow - s.avail_in;
        out += outNow - s.avail_out;
        outSize -= outNow - s.avail_out;
        return s.block_state == ISAL_BLOCK_FINISH ? Result::Ended : Result::Going;
    }
#endif
    z_stream& z = state_->z;
    z.next_in = const_cast<Bytef*>(in);
    z.avail_in = uInt(inNow);
    z.next_out = out;
    z.avail_out = uInt(outNow);
    const int status = inflate(&z, Z_NO_FLUSH);
    in += inNow - z.avail_in;
    inSize -= inNow - z.avail_in;
    out += outNow - z.avail_out;
    outSize -= outNow - z.avail_out;
    if (status == Z_STREAM_END) return Result::Ended;
    // Z_BUF_ERROR only means no progress could be made with these buffers, so the caller is told
    // to give more input or more room. Every other status, such as a data error or a dictionary
    // request, is Refused.
    return status == Z_OK || status == Z_BUF_ERROR ? Result::Going : Result::Refused;
}
