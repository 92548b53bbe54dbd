#include "Svg.h"

#include "analyzer/render/MarkupWriter.h"

#include <cmath>
#include <ostream>

namespace kelbo::render {
namespace {

// The colours of a graph file of its own; inside the page, the page's style sheet sets them.
const char* kFileStyle =
    "svg{font-family:system-ui,'Segoe UI',Roboto,'Liberation Sans',Arial,sans-serif}"
    ".bg{fill:#ffffff}.fg{fill:#1d2230}.muted{fill:#5c6370}.grid{stroke:#dde1e6}"
    ".axis{stroke:#8a919c}.mark{stroke:#c0392b}.marktext{fill:#c0392b}.gap{stroke:#ffffff}"
    "@media (prefers-color-scheme:dark){.bg{fill:#1e2128}.fg{fill:#e6e8ec}.muted{fill:#9aa1ad}"
    ".grid{stroke:#30343d}.axis{stroke:#6b7280}.mark{stroke:#e0654f}.marktext{fill:#e0654f}"
    ".gap{stroke:#1e2128}}";

// Advances of the printable ASCII characters in thousandths of the font size (space to
// tilde), of the widest of the sans-serifs a reader's system may give for the pictures' font
// list: the others draw narrower, so what is laid out by these never runs into its neighbour.
constexpr short kAdvance[95] = {
    318,  401, 460, 838, 636, 950, 780, 275, 390, 390, 500, 838, 318, 361, 318, 337,  // sp - /
    636,  636, 636, 636, 636, 636, 636, 636, 636, 636, 337, 337, 838, 838, 838, 531,  // 0 - ?
    1000, 684, 686, 698, 770, 632, 575, 775, 752, 295, 295, 656, 557, 863, 748, 787,  // @ - O
    603,  787, 695, 635, 611, 732, 684, 989, 685, 611, 685, 390, 337, 390, 838, 500,  // P - _
    500,  613, 635, 550, 635, 615, 352, 635, 634, 278, 278, 579, 278, 974, 634, 612,  // ` - o
    635,  635, 411, 521, 392, 634, 592, 818, 592, 592, 525, 636, 337, 636, 838};      // p - ~

// A little room for hinting and kerning; bold letters are about a tenth wider.
constexpr double kFontMargin = 1.04, kBold = 1.12;

// What a picture drawn into a sink gathers before it goes out.
constexpr std::size_t kSpillBytes = 32 * 1024;

}  // namespace

Text XmlEscape(const Text& text) {
  Text out;
  out.reserve(text.size());
  AppendEscaped(out, text);
  return out;
}

double TextWidth(const Text& text, double size, bool bold) {
  double units = 0;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 32 && byte < 127) {
      units += kAdvance[byte - 32];
    } else if ((byte & 0xC0) != 0x80) {
      units += 800;  // the first byte of another character: a wide letter's room
    }
  }
  return units / 1000 * size * kFontMargin * (bold ? kBold : 1);
}

Text FitText(const Text& text, double width, double size, bool bold) {
  if (TextWidth(text, size, bold) <= width) return text;
  const double room = width - TextWidth("...", size, bold);
  std::size_t keep = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Only whole characters: cut before a UTF-8 lead byte.
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    if (TextWidth(text.substr(0, i), size, bold) > room) break;
    keep = i;
  }
  return text.substr(0, keep) + "...";
}

Text Num(double value) {
  Text out;
  AppendNum(out, value);
  return out;
}

SvgWriter::SvgWriter(Mode mode, double width, double height, const Text& id, const Text& title,
                     const Text& description, std::ostream* sink)
    : sink_(sink) {
  // Room for a piece and the element that fills it, so that it never grows by doubling: the
  // files are written side by side and each one's buffers add to the run's memory.
  if (sink_ != nullptr) out_.reserve(kSpillBytes + 4096);
  if (mode == Mode::File) out_ = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  // A picture's first <title> and <desc> are its accessible name and description; the file
  // also points at them by id, for viewers that look for that. Inside the page the ids could
  // clash, so there the elements speak for themselves.
  Attributes root = {{"viewBox", "0 0 " + Num(width) + " " + Num(height)}, {"role", "img"}};
  if (mode == Mode::File) {
    root.insert(
        root.begin(),
        {{"xmlns", "http://www.w3.org/2000/svg"}, {"width", Num(width)}, {"height", Num(height)}});
    root.emplace_back("aria-labelledby", id + "-title " + id + "-desc");
  } else {
    root.emplace_back("class", "chart");
    // A whole number: HTML's width attribute takes no fraction.
    root.emplace_back("width", std::to_string(static_cast<long>(std::ceil(width))));
  }
  Open("svg", root);
  const bool ids = mode == Mode::File;
  WithText("title", ids ? Attributes{{"id", id + "-title"}} : Attributes{}, title);
  WithText("desc", ids ? Attributes{{"id", id + "-desc"}} : Attributes{}, description);
  if (mode == Mode::File) {
    WithText("style", {}, kFileStyle);
    Empty("rect", {{"class", "bg"}, {"width", "100%"}, {"height", "100%"}});
  }
}

void SvgWriter::Start(const Text& tag, const Attributes& attributes) {
  out_ += '<';
  out_ += tag;
  for (const auto& [name, value] : attributes) {
    out_ += ' ';
    out_ += name;
    out_ += "=\"";
    AppendEscaped(out_, value);
    out_ += '"';
  }
}

// With a sink, what is drawn goes out once there is a good piece of it.
void SvgWriter::Spill() {
  if (sink_ != nullptr && out_.size() >= kSpillBytes) {
    sink_->write(out_.data(), static_cast<std::streamsize>(out_.size()));
    out_.clear();
  }
}

void SvgWriter::Open(const Text& tag, const Attributes& attributes) {
  Start(tag, attributes);
  out_ += ">\n";
  open_.push_back(tag);
  Spill();
}

void SvgWriter::Close() {
  if (open_.empty()) return;
  out_ += "</";
  out_ += open_.back();
  out_ += ">\n";
  open_.pop_back();
  Spill();
}

void SvgWriter::Empty(const Text& tag, const Attributes& attributes) {
  Start(tag, attributes);
  out_ += "/>\n";
  Spill();
}

void SvgWriter::Element(const Text& tag, const Attributes& attributes, const Text& text,
                        const Text* tip) {
  Start(tag, attributes);
  out_ += '>';
  if (tip != nullptr) {
    out_ += "<title>";
    AppendEscaped(out_, *tip);
    out_ += "</title>";
  }
  AppendEscaped(out_, text);
  out_ += "</";
  out_ += tag;
  out_ += ">\n";
  Spill();
}

void SvgWriter::WithText(const Text& tag, const Attributes& attributes, const Text& text) {
  Element(tag, attributes, text, nullptr);
}

void SvgWriter::WithTip(const Text& tag, const Attributes& attributes, const Text& tip) {
  Element(tag, attributes, {}, &tip);
}

void SvgWriter::WithTextAndTip(const Text& tag, const Attributes& attributes, const Text& text,
                               const Text& tip) {
  Element(tag, attributes, text, &tip);
}

Text SvgWriter::Finish() {
  while (!open_.empty()) Close();
  if (sink_ != nullptr) {
    sink_->write(out_.data(), static_cast<std::streamsize>(out_.size()));
    out_.clear();
  }
  return std::move(out_);
}

}  // namespace kelbo::render
