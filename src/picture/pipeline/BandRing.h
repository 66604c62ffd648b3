#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "picture/memory/MappedBuffer.h"
#include "picture/pipeline/IdleWork.h"

// A bounded ring of bands of rows, each made of pieces that decode
// independently (a TIFF file's strips or tiles): several worker threads
// make the pieces, claiming them in order, and the thread that made the
// ring takes whole bands in order. The workers share every band, so both
// cores decode while the taker uses the band before. They are started by
// Start and have ended by the time Succeeded, Stop or the destructor
// returns, however the decode ended: no thread outlives the ring.
class BandRing {
public:
    // `bands` bands of `piecesPerBand` pieces each, `slots` bands of
    // `bandBytes` held at once; IsValid false when the memory can't be had.
    BandRing(std::size_t bandBytes, int slots, int bands, int piecesPerBand);
    ~BandRing();
    BandRing(const BandRing&) = delete;
    BandRing& operator=(const BandRing&) = delete;

    bool IsValid() const { return !memory_.IsEmpty(); }

    // Work any thread may do whenever it would otherwise wait, in pieces:
    // each call does one, and says whether any is left. Called from several
    // threads at once. Set before Start.
    void ShareIdleWork(std::function<bool()> work) { idle_.Set(std::move(work)); }

    // Makes piece `piece` of band `band` in the band's memory, on worker
    // `worker`; false when it can't, which ends the decode.
    using Make = std::function<bool(int worker, int band, int piece, std::uint8_t* memory)>;
    // Runs `workers` threads making the pieces in order. Nothing escapes
    // `make`: an exception counts as a failure. False when the threads
    // can't be had; then none is left running.
    bool Start(int workers, Make make);

    // The taker's side. The next band, whole, once its pieces are made; null
    // when a piece failed or the workers were stopped. Valid until given
    // back; one band is taken at a time.
    std::uint8_t* Take();
    void GiveBack();
    // Whether every piece was made; waits for the workers to end.
    bool Succeeded();
    // Tells the workers to stop and waits for them to end.
    void Stop();

private:
    void Work(int worker);
    // Claims the next piece under the lock, once its band's memory is free;
    // false when there is none to claim.
    bool Claim(std::unique_lock<std::mutex>& lock, int& band, int& piece);
    void Made(int band);
    std::uint8_t* Slot(int band) const;
    void Join();

    std::size_t bandBytes_ = 0;
    int slots_ = 0;
    int bands_ = 0;
    int piecesPerBand_ = 0;
    MappedBuffer memory_;
    std::mutex mutex_;
    std::condition_variable changed_;
    // Pieces claimed, counted from the first; bands whole (in order), taken
    // and given back.
    std::int64_t claimed_ = 0;
    int whole_ = 0;
    int taken_ = 0;
    int givenBack_ = 0;
    // Pieces made of the band in each slot.
    std::vector<int> made_;
    int running_ = 0;
    bool stopped_ = false;
    bool failed_ = false;
    IdleWork idle_;
    Make make_;
    std::vector<std::thread> workers_;
};
