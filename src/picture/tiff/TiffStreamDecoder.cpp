#include "TiffStreamDecoder.h"

#include <vector>

#include "TiffPage.h"
#include "picture/inspect/PictureSize.h"
#include "picture/rows/RowShrinker.h"

namespace {

// Each row of samples converted and shrunk as it comes.
class ShrinkingSink : public TiffPage::Sink {
public:
    ShrinkingSink(const TiffPage& page, RowShrinker& shrinker)
        : page_(page), shrinker_(shrinker), row_(size_t((page.RowBytes() + 1) / 2)) {}
    // Whole 16-bit samples, aligned for them.
    uchar* Row() override { return reinterpret_cast<uchar*>(row_.data()); }
    void Done() override {
        page_.Convert(Row(), shrinker_.Row());
        shrinker_.Commit();
    }

private:
    const TiffPage& page_;
    RowShrinker& shrinker_;
    std::vector<quint16> row_;
};

}  // namespace

StreamOutcome TiffStreamDecoder::Decode() {
    TiffPage page(device_);
    const DecodeOutcome opened = page.Open();
    if (opened != DecodeOutcome::Decoded) return {opened, {}};
    RowShrinker shrinker(page.Size(), PictureSize::Shrunk(page.Size()), page.Alpha());
    if (!shrinker.IsValid()) return StreamOutcome::Fail();
    ShrinkingSink sink(page, shrinker);
    return page.Read(sink) ? StreamOutcome::Done(shrinker.Take()) : StreamOutcome::Fail();
}
