// The layout report behind the tool's layout command: text with line feeds and ruby markup printed into a text
// layer as a message layer does, and the computed lines and blocks as one JSON object.
#pragma once

#include <string>
#include <string_view>

#include "text/TextLayer.h"

namespace velmora {

// Prints `markup` into the layer: "\n" is a line feed, "[ruby text=R]BASE[/ruby]" one unit BASE with ruby R,
// everything else goes through PrintText. Returns the last print result (the character count, or -1 / -2, at
// which printing stops).
int PrintMarkup(CTextLayer& layer, std::string_view markup);

// {"lines":[{"top":T,"height":H,"width":W,"blocks":[{"x":X,"y":Y,"width":W,"height":H,"text":BASE,"ruby":R},...]}
// ,...],"result":N}; texts are converted from the layer's character code to UTF-8. Runs the layout first.
std::string LayoutJson(CTextLayer& layer, int result);

} // namespace velmora
