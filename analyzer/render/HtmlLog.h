#pragma once

#include "analyzer/render/View.h"

#include <iosfwd>

namespace kelbo::render {

// The demos' console text as a page: every printed line with its time stamp, chat, obituaries
// and centre prints told apart (and each kind can be hidden), the alternate font shown.
Text BuildConsolePage(const RenderView& view);
void WriteConsolePage(std::ostream& out, const RenderView& view);

}  // namespace kelbo::render
