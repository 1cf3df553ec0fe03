// The page core: takes every object the plug-in hands out, keeps the state between them (pen,
// fill, font, pattern table, clips, the clip of a text record, the text context), and makes
// every paint decision once, handing its backend the primitives that carry them out.
#pragma once

#include <stdint.h>

#include <memory>

#include "draw/backend.h"
#include "host/memory_budget.h"
#include "wmfsrc/host.h"

namespace wmfcli {

class RecordFacts;

struct PageOptions {
    // One output pixel in device units, across: the width of the thinnest line, and the unit of
    // hatches and of an image's enlargement.
    double pixel = 1;
    // No line thinner than a pixel, as a screen shows the thinnest pens; otherwise a pen keeps
    // its width however thin the picture is shown.
    bool pixelFloor = false;
    // What the patterns kept and the image being drawn take their bytes from, beside everything
    // else the picture holds; a bitmap it cannot hold is left out, and told (leftOut). None: no
    // limit.
    wmfhost::MemoryBudget *budget = nullptr;
    // What the records behind the objects say beyond them, where the source tells it.
    const RecordFacts *facts = nullptr;
};

// The bitmaps left out because the budget could not hold them: the first, by its object's
// number in the picture (from 1, as the objects come), and how many there were.
struct LeftOutBitmaps {
    uint64_t count = 0;
    uint64_t object = 0;
    bool pattern = false; // a pattern brush, or an image
    uint32_t width = 0, height = 0;
    uint64_t bytes = 0; // what it needed
    uint64_t left = 0;  // what the budget had left for it
};

class Page {
public:
    Page(Backend &backend, const PageOptions &options);
    // Pops the clips still pushed.
    ~Page();
    Page(const Page &) = delete;
    Page &operator=(const Page &) = delete;

    // Draws one object, or takes in the state it carries. The object stays the caller's; the rows
    // of an image or pattern are read here, so draw it before the next getWMFobject.
    void draw(GraphicObject *object);

    const LeftOutBitmaps &leftOut() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace wmfcli
