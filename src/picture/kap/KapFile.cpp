/*
 * Opens a chart for its rows: the byte shift comes from its first bytes, the header is read
 * through a KapInput left at the first row, then the row index may take a row off the height and
 * stop reading where the index starts.
 */
#include "KapFile.h"

#include <QIODevice>

#include "KapRowIndex.h"
#include "picture/inspect/PictureFormat.h"
#include "picture/inspect/PictureSize.h"
#include "picture/pipeline/DeviceInput.h"

DecodeOutcome KapFile::Open() {
    const qint64 origin = DeviceInput::Position(device_);
    const int shift = PictureFormat::ChartShift(device_.peek(PictureFormat::HeadSize));
    if (origin < 0 || shift < 0) return DecodeOutcome::Declined;
    input_.emplace(device_, shift, progress_);
    const std::optional<KapHeader> header = KapHeader::Read(*input_);
    if (!header) return DecodeOutcome::Failed;
    header_ = *header;
    if (!PictureSize::AdmissibleStreamed(header_.size)) return DecodeOutcome::Refused;
    size_ = header_.size;
    end_ = DeviceInput::Size(device_);

    // Where the buffered input left the device; Find seeks elsewhere, so a device that can seek is
    // put back here before rows are read.
    const qint64 resume = input_->DevicePosition();
    const KapRowIndex index =
        KapRowIndex::Find(device_, origin, input_->Position(), size_.height(), shift);
    if (!device_.isSequential() && !DeviceInput::Seek(device_, resume))
        return DecodeOutcome::Failed;
    switch (index.state) {
        case KapRowIndex::State::Outside:
            return DecodeOutcome::Failed;
        case KapRowIndex::State::OneRowShort:
            // One row fewer than declared, then reading stops at the index as for Whole.
            size_.rheight() -= 1;
            [[fallthrough]];
        case KapRowIndex::State::Whole:
            input_->StopAt(index.start);
            break;
        case KapRowIndex::State::Missing:
            break;
    }
    return DecodeOutcome::Decoded;
}
