#include "BandRing.h"

BandRing::BandRing(std::size_t bandBytes, int slots, int bands, int piecesPerBand)
    : bandBytes_(bandBytes),
      slots_(slots),
      bands_(bands),
      piecesPerBand_(piecesPerBand),
      memory_(slots > 0 && bands > 0 && piecesPerBand > 0 ? bandBytes * std::size_t(slots) : 0,
              MappedBuffer::Pages::Ordinary),
      made_(std::size_t(slots > 0 ? slots : 0), 0) {}

BandRing::~BandRing() {
    Stop();
}

bool BandRing::Start(int workers, Make make) {
    if (!IsValid() || !workers_.empty() || workers < 1) return false;
    make_ = std::move(make);
    try {
        workers_.reserve(std::size_t(workers));
        for (int w = 0; w < workers; ++w) {
            const std::lock_guard lock(mutex_);
            workers_.emplace_back([this, w] { Work(w); });
            ++running_;
        }
    } catch (...) {
        // No thread to be had (or no memory for one): those started stop.
        Stop();
        return false;
    }
    return true;
}

void BandRing::Work(int worker) {
    std::unique_lock lock(mutex_);
    int band = 0, piece = 0;
    while (Claim(lock, band, piece)) {
        lock.unlock();
        bool ok = false;
        try {
            ok = make_(worker, band, piece, Slot(band));
        } catch (...) {
            ok = false;
        }
        lock.lock();
        if (!ok) {
            failed_ = true;
            break;
        }
        Made(band);
    }
    --running_;
    changed_.notify_all();
}

bool BandRing::Claim(std::unique_lock<std::mutex>& lock, int& band, int& piece) {
    if (stopped_ || failed_ || claimed_ == std::int64_t(bands_) * piecesPerBand_) return false;
    const std::int64_t next = claimed_++;
    band = int(next / piecesPerBand_);
    piece = int(next % piecesPerBand_);
    // The band's memory is the one a band `slots_` before it had.
    idle_.Await(lock, changed_,
                [this, band] { return stopped_ || failed_ || band < givenBack_ + slots_; });
    return !stopped_ && !failed_;
}

void BandRing::Made(int band) {
    ++made_[std::size_t(band % slots_)];
    // Bands may be finished out of order; they are whole in order.
    while (whole_ < bands_ && whole_ < givenBack_ + slots_ &&
           made_[std::size_t(whole_ % slots_)] == piecesPerBand_)
        ++whole_;
    changed_.notify_all();
}

std::uint8_t* BandRing::Slot(int band) const {
    return memory_.Data() + bandBytes_ * std::size_t(band % slots_);
}

std::uint8_t* BandRing::Take() {
    std::unique_lock lock(mutex_);
    if (taken_ > givenBack_ || taken_ == bands_) return nullptr;
    idle_.Await(lock, changed_,
                [this] { return failed_ || stopped_ || whole_ > taken_ || running_ == 0; });
    if (failed_ || stopped_ || whole_ <= taken_) return nullptr;
    return Slot(taken_++);
}

void BandRing::GiveBack() {
    const std::lock_guard lock(mutex_);
    if (givenBack_ == taken_) return;
    made_[std::size_t(givenBack_ % slots_)] = 0;
    ++givenBack_;
    // Made counts every band whole as it can: a band is only claimed once
    // its slot is free, so none waits here for this one to be given back.
    changed_.notify_all();
}

bool BandRing::Succeeded() {
    Join();
    const std::lock_guard lock(mutex_);
    return !failed_ && !stopped_ && whole_ == bands_;
}

void BandRing::Stop() {
    {
        const std::lock_guard lock(mutex_);
        stopped_ = true;
        changed_.notify_all();
    }
    Join();
}

void BandRing::Join() {
    for (std::thread& worker : workers_)
        if (worker.joinable()) worker.join();
}
