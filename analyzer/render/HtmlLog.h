#pragma once

#include "analyzer/render/Page.h"

namespace kelbo::render {

// The demos' console text as a page: every printed line with its time stamp, chat, obituaries
// and centre prints told apart (and each kind can be hidden), the alternate font shown.
Text BuildConsolePage(const RenderFacts& facts);
void WriteConsolePage(std::ostream& out, const RenderFacts& facts);

}  // namespace kelbo::render
