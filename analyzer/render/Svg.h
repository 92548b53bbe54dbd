#pragma once

#include "common/Text.h"

#include <iosfwd>
#include <utility>
#include <vector>

namespace kelbo::render {

using Attributes = std::vector<std::pair<Text, Text>>;

// &, <, >, " and ' as entities: safe in XML text and in quoted attribute values.
Text XmlEscape(const Text& text);

// A number for an SVG attribute: at most two decimals, no trailing zeros, never NaN.
Text Num(double value);

// How wide `text` (UTF-8) is drawn at `size` pixels in the pictures' sans-serif, a little
// over the widest of the fonts it may fall to, so that what is laid out by it never runs into
// its neighbour.
double TextWidth(const Text& text, double size, bool bold = false);

// `text` cut to at most `width` pixels at `size`, with "..." where it was cut; whole if it
// fits.
Text FitText(const Text& text, double width, double size, bool bold = false);

// A small SVG writer. Element and attribute names are ours; every attribute value and every
// text content is escaped on the way in, so nothing from a demo can become markup.
class SvgWriter final {
 public:
  enum class Mode {
    File,    // a file of its own: XML declaration and a style sheet with light and dark colours
    Inline,  // inside the result page, whose style sheet colours it
  };
  // `id` names the title and description of a file of its own. With a `sink`, the picture
  // goes into it piece by piece as it is drawn and is never held whole.
  SvgWriter(Mode mode, double width, double height, const Text& id, const Text& title,
            const Text& description, std::ostream* sink = nullptr);

  void Open(const Text& tag, const Attributes& attributes = {});
  void Close();
  void Empty(const Text& tag, const Attributes& attributes);
  void WithText(const Text& tag, const Attributes& attributes, const Text& text);
  // A shape with a tooltip: <tag ...><title>tip</title></tag>.
  void WithTip(const Text& tag, const Attributes& attributes, const Text& tip);
  // A text with a tooltip: <tag ...><title>tip</title>text</tag>; a shortened label keeps its
  // whole name in the tip.
  void WithTextAndTip(const Text& tag, const Attributes& attributes, const Text& text,
                      const Text& tip);

  // Closes what is open and returns the document (what is left of it, with a sink: nothing).
  Text Finish();

 private:
  void Start(const Text& tag, const Attributes& attributes);
  // <tag ...>, the tip's <title> when there is one, the text, </tag>.
  void Element(const Text& tag, const Attributes& attributes, const Text& text, const Text* tip);
  void Spill();
  Text out_;
  std::ostream* sink_ = nullptr;
  std::vector<Text> open_;
};

}  // namespace kelbo::render
