// The content of a PDF's page, as Cairo keeps it until the page is written, held to the memory
// budget. Cairo records every primitive of a page and writes the page only when it is finished,
// so a page of a million objects holds a million recorded primitives. Each primitive is taken
// from the budget at an estimate of what Cairo records for it (a share for the operation, its
// path's points, its glyphs, an image's pixels) before it goes on to the page; once the budget
// cannot hold one, nothing more is drawn, and the page is to be refused. Cairo records nothing of
// a primitive wholly outside the page, and no more glyphs of a run than the page holds: neither
// is counted.
#pragma once

#include <stdint.h>

#include "draw/backend.h"
#include "host/memory_budget.h"

namespace wmfcli {

class PdfContent : public Backend {
public:
    // The page and the budget outlive this; box is the page's in device units.
    PdfContent(Backend &page, const Box &box, wmfhost::MemoryBudget &budget)
        : page_(page), box_(box), budget_(budget)
    {
    }

    // Whether every primitive fitted, and how many were drawn.
    bool fits() const { return fits_; }
    uint64_t drawn() const { return drawn_; }

    void fill(const Figure &figure, const Paint &paint) override;
    void stroke(const Figure &figure, const Pen &pen) override;
    void fillAndStroke(const Figure &figure, const Paint &paint, const Pen &pen) override;
    void image(PlacedImage &image, const Blit &blit) override;
    void text(const TextRun &run) override;
    void pushClip(const Box &box, ClipKind kind) override;
    void popClip() override;

private:
    // Takes the bytes from the budget: whether the primitive is to be drawn.
    bool take(uint64_t bytes);

    // What Cairo records of a figure, filled or stroked with a pen of the width.
    uint64_t figureBytes(const Figure &figure, double penWidth = 0) const;
    bool meets(const Box &box) const;

    Backend &page_;
    Box box_;
    wmfhost::MemoryBudget &budget_;
    bool fits_ = true;
    uint64_t drawn_ = 0;
    uint64_t unforwardedClips_ = 0; // clips pushed since nothing is drawn, not on the page
};

} // namespace wmfcli
